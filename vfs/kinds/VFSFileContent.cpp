/*
 * Reads the first bytes of a file and judges them, as a compound file or as plain text. Both tests
 * go through ReadFileStart, which clears the result, refuses an empty path and then picks the
 * operating system's reader or the virtual file system's file record. The record route tells
 * success by the thread's last-error code, so a guard object saves that code first and puts it
 * back on leaving.
 */
#include "vfs/kinds/VFSFileContent.h"

#include "base/RT_Text.h"
#include "platform/CodePages.h"
#include "platform/FileSystem.h"
#include "vfs/VFSFileRecords.h"
#include "vfs/VFSManager.h"
#include "vfs/VFSRoutines.h"

namespace {

// Keeps the calling thread's last-error code across the reads of a query.
class TKeepLastError {
 public:
  TKeepLastError() : FSaved(VFS_PeekLastError()) {}
  ~TKeepLastError() { VFS_SetLastError(FSaved); }
  TKeepLastError(const TKeepLastError&) = delete;
  TKeepLastError& operator=(const TKeepLastError&) = delete;

 private:
  int32_t FSaved;
};

bool ReadThroughFileRecord(const std::string& path, std::size_t count, std::string& bytes) {
  VFS_FileRec f{};
  if (!VFSAssignFile(f, path)) return false;
  // Read only, whatever the process-wide open mode: closing then writes nothing back.
  f.Mode = VFS_MODE_READ;
  VFS_Reset(f);
  bool ok = VFS_PeekLastError() == VFS_ERROR_NONE;
  if (ok) {
    bytes.resize(count);
    int32_t done = 0;
    VFSBlockRead(f, bytes.data(), static_cast<int32_t>(count), done);
    ok = VFS_PeekLastError() == VFS_ERROR_NONE;
    // A short read is still a success: if 5 of 8 bytes are reported without an error, `bytes`
    // shrinks to 5. After an error it becomes empty.
    bytes.resize(ok && done > 0 ? static_cast<std::size_t>(done) : 0);
  }
  VFSCloseFile(f);
  return ok;
}

}  // namespace

bool ReadFileStart(const std::string& path, std::size_t count, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  if (TVFSDriveManager::IsNativeFileName(path)) {
    std::string error;
    // A file that cannot be read has no start to recognise; opening it reports why.
    return platform_fs::ReadFileHead(path, count, bytes, error);
  }
  TKeepLastError keep;
  return ReadThroughFileRecord(path, count, bytes);
}

bool IsCompoundFile(const std::string& path) {
  static const std::string kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  std::string bytes;
  return ReadFileStart(path, kSignature.size(), bytes) && bytes == kSignature;
}

bool IsTextDocumentFile(const std::string& path) {
  std::string bytes;
  if (!ReadFileStart(path, 1024, bytes)) return false;
  for (const char ch : bytes) {
    // As a signed char, byte 0xE9 would be -23 and fail the test below; unsigned it is 233 and
    // passes.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 && c != 9 && c != 10 && c != 12 && c != 13 && c != 26) return false;
  }
  return true;
}

std::string HeaderBytesToText(const std::string& bytes) {
  // Without a zero byte `find` gives npos, and the whole text is taken.
  const std::size_t zero = bytes.find('\0');
  return AnsiToUtf8(std::string_view(bytes).substr(0, zero));
}
