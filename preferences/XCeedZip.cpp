/*
 * Packs files into one ZIP archive and unpacks, lists or tests one, answering result codes instead
 * of letting ZIP errors out. Both directions work in two passes so that a refusal comes before any
 * change to the result: packing gathers and reads all sources before the writer gets one, and
 * unpacking checks all entry names, then extracts to temporary files, then renames them. Options,
 * the file lists and the events must be set before the operation starts. Failures of packing and
 * unpacking go through one helper, which stores the error text and raises the completion event. An
 * abort request is a shared atomic flag that is polled between files.
 */
#include "preferences/XCeedZip.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "common/RT_WildCard.h"
#include "platform/AtomicFile.h"
#include "platform/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

// Gives each wrapper the number its event records carry as Instance. It starts at 1 because 0 is
// the records' unset value, and is atomic because wrappers may be made on several threads.
std::atomic<uint32_t> gNextInstance{1};

// Cuts at the last separator of either kind: "a/b\c.txt" gives "c.txt", and a name ending in a
// separator gives "".
std::string BareName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A drive path: a letter, ":", then a separator or the end ("C:", "c:\\a", "D:/b"). Any other
// name with ":" as its second character ("x:t") is an ordinary name on this system.
bool IsDrivePath(const std::string& name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char drive = name[0];
  const bool letter = (drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z');
  return letter && (name.size() == 2 || name[2] == '/' || name[2] == '\\');
}

// Where an entry goes below the target folder, "/" separating its folders and without a trailing
// one; "" for an entry that gives nothing to write (only separators, or "."). Both "/" and "\"
// end a folder entry's name.
struct TTarget {
  std::string Path;
  bool IsFolder = false;
};
// With paths kept, "a\b\" becomes the folder "a/b"; without them "a\b.txt" becomes the file
// "b.txt". Names are checked by UnsafeReason before they come here, since this function refuses
// nothing.
TTarget TargetOf(const TZipEntryInfo& entry, bool preservePaths) {
  TTarget target;
  target.IsFolder = entry.IsFolder || (!entry.Name.empty() && entry.Name.back() == '\\');
  // The empty Path tells UnZip to pass over the entry: without paths a folder has no place of its
  // own.
  if (target.IsFolder && !preservePaths) return target;
  std::string path = preservePaths ? entry.Name : BareName(entry.Name);
  std::replace(path.begin(), path.end(), '\\', '/');
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path != ".") target.Path = std::move(path);
  return target;
}

// Why an entry name is refused ("" when it is acceptable). Both "/" and "\" separate folders, as
// archives made on either system use them.
std::string UnsafeReason(const TZipEntryInfo& entry) {
  const std::string& name = entry.Name;
  if (entry.IsLink) return "a link";
  if (name.empty()) return "an empty name";
  if (name[0] == '/' || name[0] == '\\' || IsDrivePath(name)) return "an absolute name";
  size_t start = 0;
  // Walks the name part by part, so only a whole ".." part is refused: "a/../b" is, "a..b" is not.
  // The "<=" lets the loop see the empty part after a trailing separator, where substr at the very
  // end is still valid.
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return "a \"..\" step";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// Cuts a 64-bit count into the records' two halves: 5000000000 gives low 705032704 and high 1.
void SplitBytes(uint64_t value, uint32_t& low, uint32_t& high) {
  low = static_cast<uint32_t>(value);
  high = static_cast<uint32_t>(value >> 32);
}

// With base "/w", "/w/a/b.txt" becomes "a/b.txt". A path outside the base would begin with "..",
// which UnZip refuses, so it falls back to the whole path without its leading "/": "/x/b.txt"
// becomes "x/b.txt".
std::string RelativeEntryName(const std::string& path, const std::string& basePath) {
  if (!basePath.empty()) {
    const fs::path rel = fs::path(path).lexically_normal().lexically_relative(fs::path(basePath + "/").lexically_normal());
    const std::string text = rel.generic_string();
    if (!rel.empty() && text.rfind("..", 0) != 0) return text;
  }
  std::string name = fs::path(path).lexically_normal().generic_string();
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  return name;
}

}  // namespace

// Pairs the path a file is read from with the name it gets in the archive.
struct TXCeedZip::TSource {
  std::string Path;
  std::string EntryName;
};

TXCeedZip::TXCeedZip(const std::string& archiveFileName)
    : hZip(gNextInstance.fetch_add(1)), FArchiveFileName(archiveFileName) {}

TXCeedZip::~TXCeedZip() = default;

// Returns the code it was given, so a caller can write "return Fail(...)". The completion event
// gets a blank status, so its counts are zero however far the operation had come.
int32_t TXCeedZip::Fail(int32_t code, std::string text) {
  FErrorText = std::move(text);
  TGlobalStatusRec none;
  Completed(none, code);
  return code;
}

void TXCeedZip::Warn(const std::string& fileName, TXCeedZipWarning warning) {
  if (!FEventWarning) return;
  TWarningRec rec;
  rec.Instance = hZip;
  // At most 259 bytes are copied, which leaves the last of the 260 zeroed bytes as terminator. The
  // cut moves back when it would split a UTF-8 character.
  const size_t n = Utf8BoundaryBefore(fileName, std::min(fileName.size(), sizeof rec.FileName - 1));
  std::copy_n(fileName.data(), n, rec.FileName);
  rec.Warning = warning;
  FEventWarning(rec);
}

void TXCeedZip::Completed(const TGlobalStatusRec& status, int32_t code) {
  if (!FEventProcessCompleted) return;
  TProcessCompletedRec rec;
  static_cast<TGlobalStatusRec&>(rec) = status;
  // The assignment above also copied the base record's smaller StructSize, so the full size is set
  // again here.
  rec.StructSize = sizeof(TProcessCompletedRec);
  rec.Instance = hZip;
  rec.ResultCode = code;
  FEventProcessCompleted(rec);
}

// A mask may match the whole path or the bare name. Zip passes the path on disk, already joined to
// the base folder; UnZip passes the entry name as stored.
bool TXCeedZip::Excluded(const std::string& path) const {
  for (const std::string& mask : FFilesToExclude)
    if (MatchesWildCard(mask, path) || MatchesWildCard(mask, BareName(path))) return true;
  return false;
}

// Exclusion wins over choice, and an empty list of files to process chooses every entry that is
// not excluded.
bool TXCeedZip::Chosen(const std::string& entryName) const {
  if (Excluded(entryName)) return false;
  if (FFilesToProcess.empty()) return true;
  for (const std::string& mask : FFilesToProcess)
    if (MatchesWildCard(mask, entryName) || MatchesWildCard(mask, BareName(entryName))) return true;
  return false;
}

std::vector<TXCeedZip::TSource> TXCeedZip::CollectSources() {
  std::vector<TSource> sources;
  auto add = [&](const std::string& path) {
    if (Excluded(path)) return;
    sources.push_back({path, FPreservePaths ? RelativeEntryName(path, FBasePath) : BareName(path)});
  };
  for (const std::string& given : FFilesToProcess) {
    std::string path = given;
    // Only a relative path is joined to the base folder; without a base folder it is left to the
    // current directory.
    if (!path.empty() && path[0] != '/' && !FBasePath.empty()) path = (fs::path(FBasePath) / path).string();
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<std::string> found;
      if (FProcessSubfolders) {
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
          if (it->is_regular_file(ec)) found.push_back(it->path().string());
      } else {
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
          if (it->is_regular_file(ec)) found.push_back(it->path().string());
      }
      // Directory iteration has no fixed order; sorting gives the same archive order for the same
      // files.
      std::sort(found.begin(), found.end());
      for (const std::string& f : found) add(f);
    } else if (fs::is_regular_file(path, ec)) {
      add(path);
    } else {
      // Reached by anything that is neither a folder nor a regular file, so a pipe is reported
      // just like a missing path.
      Warn(path, xwFileNotFound);
    }
  }
  return sources;
}

int32_t TXCeedZip::Zip() {
  FErrorText.clear();
  TGlobalStatusRec status;
  status.Instance = hZip;
  try {
    std::vector<TSource> sources = CollectSources();
    status.FilesTotal = static_cast<int32_t>(FFilesToProcess.size());
    status.FilesSkipped = status.FilesTotal - static_cast<int32_t>(sources.size());
    if (sources.empty()) return Fail(xcsNothingToDo, "No file to pack into \"" + FArchiveFileName + "\"");
    TZipWriter writer;
    std::set<std::string> added;
    std::vector<std::pair<std::string, std::string>> contents;  // entry name, bytes
    for (const TSource& s : sources) {
      // Reading the flag also clears it, so one request stops one operation and the next starts
      // fresh.
      if (FAbort.exchange(false)) return Fail(xcsAborted, "Packing \"" + FArchiveFileName + "\" was aborted");
      std::string bytes, error;
      if (!ReadWholeFile(s.Path, bytes, error)) return Fail(xcsCannotReadFile, error);
      // Without kept folders "a/x.txt" and "b/x.txt" both give "x.txt"; the second insert fails
      // and the packing ends before the writer has received anything.
      if (!added.insert(s.EntryName).second)
        return Fail(xcsCannotWriteArchive, "Two files give the entry \"" + s.EntryName + "\" of \"" +
                                               FArchiveFileName + "\"");
      contents.emplace_back(s.EntryName, std::move(bytes));
    }
    uint64_t total = 0;
    for (auto& [name, bytes] : contents) {
      // The size must be taken before the bytes are moved into the writer on the next line.
      total += bytes.size();
      writer.Add(name, std::move(bytes), FCompressionLevel, FPassword);
      ++status.FilesProcessed;
      SplitBytes(total, status.BytesProcessed, status.BytesProcessedHigh);
      SplitBytes(total, status.BytesTotal, status.BytesTotalHigh);
      if (FEventGlobalStatus) FEventGlobalStatus(status);
    }
    // The last chance to abort: Finish, next, writes the archive file.
    if (FAbort.exchange(false)) return Fail(xcsAborted, "Packing \"" + FArchiveFileName + "\" was aborted");
    writer.Finish(FArchiveFileName);
  } catch (const EZipError& e) {
    return Fail(xcsCannotWriteArchive, e.Message());
  }
  Completed(status, xcsSuccess);
  return xcsSuccess;
}

int32_t TXCeedZip::UnZip() {
  FErrorText.clear();
  if (FUnzipToFolder.empty()) return Fail(xcsNoTargetFolder, "No folder to unpack \"" + FArchiveFileName + "\" into");
  TGlobalStatusRec status;
  status.Instance = hZip;
  struct TPlanned {
    size_t Index;
    TTarget Target;
    uint64_t Size;
    std::string Temporary;  // the unpacked file before it takes its place
  };
  std::vector<TPlanned> plan;
  // Nothing of a refused archive stays: the files unpacked so far and the folders made for them go.
  std::vector<std::string> madeFolders;
  // Removes the temporary files first, since a folder can go only when it is empty. Folders then
  // go in reverse order, deepest first, and one that holds something else stays because fs::remove
  // fails on it.
  auto undo = [&]() {
    std::error_code ec;
    for (const TPlanned& p : plan)
      if (!p.Temporary.empty()) fs::remove(p.Temporary, ec);
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) fs::remove(*it, ec);  // when empty
  };
  // Notes which folders are missing before making them, so that undo removes just those. With only
  // "/t" present, "/t/a/b" collects b then a, and they are appended as a, b, parents before
  // children.
  auto makeFolders = [&](const fs::path& folder, std::string& error) {
    std::vector<std::string> missing;
    std::error_code ec;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
      missing.push_back(at.string());
      // The root is its own parent, so the climb would never end without this.
      if (at == at.parent_path()) break;
    }
    if (!ForceFolders(folder.string(), 0755, error)) return false;
    madeFolders.insert(madeFolders.end(), missing.rbegin(), missing.rend());
    return true;
  };
  try {
    TZipReader reader(FArchiveFileName);
    reader.SetPassword(FPassword);
    const std::vector<TZipEntryInfo>& entries = reader.Entries();
    std::set<std::string> targets;
    for (size_t i = 0; i < entries.size(); ++i) {
      const TZipEntryInfo& e = entries[i];
      const std::string reason = UnsafeReason(e);
      if (!reason.empty())
        return Fail(xcsUnsafeEntry, "The archive \"" + FArchiveFileName + "\" is refused: its entry \"" + e.Name +
                                        "\" is " + reason);
      TTarget target = TargetOf(e, FPreservePaths);
      if (target.Path.empty()) continue;
      if (!targets.insert(target.Path).second)
        return Fail(xcsUnsafeEntry, "The archive \"" + FArchiveFileName + "\" is refused: its entry \"" + e.Name +
                                        "\" comes to the same file as another entry");
      // Choosing comes after the checks on purpose: a refused name or a duplicate target rejects
      // the archive even when the masks would have left that entry out.
      if (Chosen(e.Name)) plan.push_back({i, std::move(target), e.Size, {}});
    }
    if (plan.empty()) return Fail(xcsNothingToDo, "No entry of \"" + FArchiveFileName + "\" to unpack");
    std::vector<size_t> files;
    for (const TPlanned& p : plan)
      if (!p.Target.IsFolder) files.push_back(p.Index);
    // Must run before the first folder is made, so that an oversized archive leaves nothing
    // behind.
    reader.CheckLimits(files);

    std::string error;
    if (!makeFolders(FUnzipToFolder, error)) return Fail(xcsCannotWriteFile, error);
    for (TPlanned& p : plan) {
      if (FAbort.exchange(false)) {
        undo();
        return Fail(xcsAborted, "Unpacking \"" + FArchiveFileName + "\" was aborted");
      }
      const fs::path path = fs::path(FUnzipToFolder) / p.Target.Path;
      std::error_code ec;
      // Counts every planned entry, folders included.
      ++status.FilesTotal;
      if (p.Target.IsFolder) {
        if (!makeFolders(path, error)) {
          undo();
          return Fail(xcsCannotWriteFile, error);
        }
        continue;
      }
      // Temporary stays empty here, and the renaming loop below takes that as the sign to count
      // the file as skipped and send the warning.
      if (FSkipIfExisting && fs::exists(path, ec)) continue;
      if (!makeFolders(path.parent_path(), error)) {
        undo();
        return Fail(xcsCannotWriteFile, error);
      }
      // A file that is replaced keeps its permissions.
      const fs::file_status old = fs::symlink_status(path, ec);
      const unsigned mode = fs::is_regular_file(old) ? static_cast<unsigned>(old.permissions() & fs::perms::mask)
                                                     : kSharedFileMode;
      p.Temporary = reader.ExtractEntryBeside(p.Index, path.string(), mode);
    }
  } catch (const EZipLimitError& e) {
    undo();
    return Fail(xcsLimitExceeded, e.Message());
  } catch (const EZipWriteError& e) {
    undo();
    return Fail(xcsCannotWriteFile, e.Message());
  } catch (const EZipError& e) {
    undo();
    // The two codes are told apart only by how the ZIP layer's message begins, so its "Cannot
    // open" wording must stay in step with this test.
    const bool opened = e.Message().rfind("Cannot open", 0) != 0;
    return Fail(opened ? xcsArchiveDamaged : xcsCannotOpenArchive, e.Message());
  } catch (const std::bad_alloc&) {
    undo();
    return Fail(xcsOutOfMemory, "Out of memory while unpacking \"" + FArchiveFileName + "\"");
  }
  // Every entry was read whole: the files take their places.
  uint64_t total = 0;
  for (TPlanned& p : plan) {
    if (p.Target.IsFolder) continue;
    if (p.Temporary.empty()) {
      ++status.FilesSkipped;
      Warn(p.Target.Path, xwFileSkipped);
      continue;
    }
    const fs::path path = fs::path(FUnzipToFolder) / p.Target.Path;
    std::error_code ec;
    fs::rename(p.Temporary, path, ec);
    if (ec) {
      const std::string text = "Cannot write the file \"" + path.string() + "\": " + ec.message();
      undo();
      return Fail(xcsCannotWriteFile, text);
    }
    // The temporary name is used up, and an empty name makes a later undo pass over this entry.
    p.Temporary.clear();
    CountDurableRename();
    total += p.Size;
    ++status.FilesProcessed;
    SplitBytes(total, status.BytesProcessed, status.BytesProcessedHigh);
    SplitBytes(total, status.BytesTotal, status.BytesTotalHigh);
    if (FEventGlobalStatus) FEventGlobalStatus(status);
  }
  Completed(status, xcsSuccess);
  return xcsSuccess;
}

// The old results are cleared first, so an archive that fails to open leaves the list empty.
int32_t TXCeedZip::List() {
  ListResults.Clear();
  FErrorText.clear();
  try {
    TZipReader reader(FArchiveFileName);
    for (const TZipEntryInfo& e : reader.Entries()) ListResults.Add(e.Name);
  } catch (const EZipError& e) {
    return Fail(xcsCannotOpenArchive, e.Message());
  }
  return xcsSuccess;
}

// Reports through the return value and ErrorText alone and raises no event, unlike the operations
// that end in Fail.
bool TXCeedZip::TestZip() {
  FErrorText.clear();
  try {
    TZipReader reader(FArchiveFileName, true);
    reader.SetPassword(FPassword);
    std::vector<size_t> files;
    for (size_t i = 0; i < reader.Entries().size(); ++i)
      if (!reader.Entries()[i].IsFolder) files.push_back(i);
    reader.CheckLimits(files);
    // The bytes are thrown away; reading each entry to its end is the test, and a bad one throws.
    for (size_t i : files) reader.ReadEntryTo(i, [](const char*, size_t) {});
  } catch (const EZipError& e) {
    FErrorText = e.Message();
    return false;
  } catch (const std::bad_alloc&) {
    FErrorText = "Out of memory while testing \"" + FArchiveFileName + "\"";
    return false;
  }
  return true;
}

// Only sets the flag; Zip and UnZip notice it between files, so a file being read or extracted is
// finished first.
void TXCeedZip::Abort() { FAbort.store(true); }

// Zip reads this list as paths on disk, UnZip reads it as masks for entry names.
void TXCeedZip::AddFilesToProcess(const std::string& text) { FFilesToProcess.push_back(text); }
void TXCeedZip::AddFilesToExclude(const std::string& text) { FFilesToExclude.push_back(text); }

std::string TXCeedZip::GetErrorMessage(int32_t code) const {
  switch (code) {
    case xcsSuccess: return "Success";
    case xcsAborted: return "The operation was aborted";
    case xcsNothingToDo: return "Nothing to do";
    case xcsCannotOpenArchive: return "The archive cannot be opened";
    case xcsArchiveDamaged: return "The archive is damaged";
    case xcsCannotWriteArchive: return "The archive cannot be written";
    case xcsCannotReadFile: return "A file to pack cannot be read";
    case xcsUnsafeEntry: return "The archive holds an entry that cannot be unpacked safely";
    case xcsCannotWriteFile: return "An unpacked file cannot be written";
    case xcsNoTargetFolder: return "No folder to unpack into";
    case xcsLimitExceeded: return "The archive unpacks to more than the limits allow";
    case xcsOutOfMemory: return "Out of memory";
    default: return "Unknown result code " + std::to_string(code);
  }
}

// No base folder is set, so relative files are taken from the current directory, and a folder in
// the list gives only its direct files.
int32_t ZipFiles(const std::string& archiveFileName, const std::vector<std::string>& files, bool keepFolders) {
  TXCeedZip zip(archiveFileName);
  zip.SetPreservePaths(keepFolders);
  for (const std::string& file : files) zip.AddFilesToProcess(file);
  return zip.Zip();
}

int32_t ZipSingleFile(const std::string& archiveFileName, const std::string& file, bool keepFolders) {
  return ZipFiles(archiveFileName, {file}, keepFolders);
}

// Folders are dropped, so an archive holding both "a/x.txt" and "b/x.txt" is refused because both
// would become "x.txt".
int32_t UnzipArchiveToFolder(const std::string& archiveFileName, const std::string& folder, std::string& errorText) {
  TXCeedZip zip(archiveFileName);
  zip.SetPreservePaths(false);
  zip.SetUnzipToFolder(folder);
  const int32_t code = zip.UnZip();
  errorText = code == xcsSuccess ? std::string() : zip.ErrorText();
  return code;
}
