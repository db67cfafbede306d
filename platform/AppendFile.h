// A file kept open for appending, for logs that write one line at a time. Each Append is one write
// call at the file's end, so a line is in the file (as far as the operating system goes) as soon as
// Append answers, exactly as after opening, appending and closing: closing adds no durability. The
// object remembers which file it opened (its device and inode), so that its owner can tell whether
// the path still names that file or has been removed, replaced or renamed meanwhile; with the
// path's name watched (platform/FileNameWatch.h) it tells so without a system call while nothing
// happened to the file or its folder. The descriptor is not inherited by child processes. Nothing
// here raises.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform_files {

class TFileNameWatch;

class TAppendFile {
 public:
  TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;
  TAppendFile(TAppendFile&& other) noexcept;
  TAppendFile& operator=(TAppendFile&& other) noexcept;
  ~TAppendFile();

  // Opens the file at the path for appending, creating it when missing (mode 0666 less the
  // process's umask, as an append stream does); a file open before is closed first. False with a
  // text naming the path and the reason when it cannot (a folder at the path, a missing folder,
  // no permission).
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return FFd >= 0; }
  // Whether the path (links followed) names the open file: false when nothing is open, when
  // nothing is at the path any more, or when another file is there now. One stat of the path.
  bool IsNamedBy(const std::string& path) const;
  // Watches the path the file was opened with, on the calling thread, until the file is closed or
  // opened anew. False with a text when the watch cannot be used (then StillNamedBy is IsNamedBy).
  bool WatchPath(const std::string& path, std::string& error);
  // What IsNamedBy answers for the path the file was opened with, without the stat while that path
  // is watched from this thread and nothing happened to the file or its folder since the last
  // call (platform/FileNameWatch.h says what a watch sees and when).
  bool StillNamedBy(const std::string& path);
  // Writes the bytes at the end of the open file with one write call (continued only when the
  // system writes part of them or a signal interrupts it). False with a text when nothing is
  // open or the write fails (a full disk, a size limit).
  bool Append(std::string_view bytes, std::string& error);
  void Close();

 private:
  int FFd = -1;
  uint64_t FDevice = 0;
  uint64_t FInode = 0;
  std::unique_ptr<TFileNameWatch> FWatch;
};

}  // namespace platform_files
