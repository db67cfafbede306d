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

std::atomic<uint32_t> gNextInstance{1};

std::string BareName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Why an entry name is refused ("" when it is acceptable). Both "/" and "\" separate folders, as
// archives made on either system use them.
std::string UnsafeReason(const TZipEntryInfo& entry) {
  const std::string& name = entry.Name;
  if (entry.IsLink) return "a link";
  if (name.empty()) return "an empty name";
  if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return "an absolute name";
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return "a \"..\" step";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

void SplitBytes(uint64_t value, uint32_t& low, uint32_t& high) {
  low = static_cast<uint32_t>(value);
  high = static_cast<uint32_t>(value >> 32);
}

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

struct TXCeedZip::TSource {
  std::string Path;
  std::string EntryName;
};

TXCeedZip::TXCeedZip(const std::string& archiveFileName)
    : hZip(gNextInstance.fetch_add(1)), FArchiveFileName(archiveFileName) {}

TXCeedZip::~TXCeedZip() = default;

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
  const size_t n = Utf8BoundaryBefore(fileName, std::min(fileName.size(), sizeof rec.FileName - 1));
  std::copy_n(fileName.data(), n, rec.FileName);
  rec.Warning = warning;
  FEventWarning(rec);
}

void TXCeedZip::Completed(const TGlobalStatusRec& status, int32_t code) {
  if (!FEventProcessCompleted) return;
  TProcessCompletedRec rec;
  static_cast<TGlobalStatusRec&>(rec) = status;
  rec.StructSize = sizeof(TProcessCompletedRec);
  rec.Instance = hZip;
  rec.ResultCode = code;
  FEventProcessCompleted(rec);
}

bool TXCeedZip::Excluded(const std::string& path) const {
  for (const std::string& mask : FFilesToExclude)
    if (MatchesWildCard(mask, path) || MatchesWildCard(mask, BareName(path))) return true;
  return false;
}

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
      std::sort(found.begin(), found.end());
      for (const std::string& f : found) add(f);
    } else if (fs::is_regular_file(path, ec)) {
      add(path);
    } else {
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
      if (FAbort.exchange(false)) return Fail(xcsAborted, "Packing \"" + FArchiveFileName + "\" was aborted");
      std::string bytes, error;
      if (!ReadWholeFile(s.Path, bytes, error)) return Fail(xcsCannotReadFile, error);
      if (!added.insert(s.EntryName).second)
        return Fail(xcsCannotWriteArchive, "Two files give the entry \"" + s.EntryName + "\" of \"" +
                                               FArchiveFileName + "\"");
      contents.emplace_back(s.EntryName, std::move(bytes));
    }
    uint64_t total = 0;
    for (auto& [name, bytes] : contents) {
      total += bytes.size();
      writer.Add(name, std::move(bytes), FCompressionLevel, FPassword);
      ++status.FilesProcessed;
      SplitBytes(total, status.BytesProcessed, status.BytesProcessedHigh);
      SplitBytes(total, status.BytesTotal, status.BytesTotalHigh);
      if (FEventGlobalStatus) FEventGlobalStatus(status);
    }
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
  std::vector<std::pair<std::string, std::string>> files;  // target path below the folder, bytes
  try {
    TZipReader reader(FArchiveFileName);
    reader.SetPassword(FPassword);
    const std::vector<TZipEntryInfo>& entries = reader.Entries();
    std::set<std::string> targets;
    for (const TZipEntryInfo& e : entries) {
      const std::string reason = UnsafeReason(e);
      if (!reason.empty())
        return Fail(xcsUnsafeEntry, "The archive \"" + FArchiveFileName + "\" is refused: its entry \"" + e.Name +
                                        "\" is " + reason);
      if (e.IsFolder && !FPreservePaths) continue;
      std::string target = FPreservePaths ? e.Name : BareName(e.Name);
      std::replace(target.begin(), target.end(), '\\', '/');
      while (!target.empty() && target.back() == '/') target.pop_back();
      if (target.empty() || target == ".") continue;
      if (!targets.insert(target).second)
        return Fail(xcsUnsafeEntry, "The archive \"" + FArchiveFileName + "\" is refused: its entry \"" + e.Name +
                                        "\" comes to the same file as another entry");
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      const TZipEntryInfo& e = entries[i];
      if ((e.IsFolder && !FPreservePaths) || !Chosen(e.Name)) continue;
      if (FAbort.exchange(false)) return Fail(xcsAborted, "Unpacking \"" + FArchiveFileName + "\" was aborted");
      std::string target = FPreservePaths ? e.Name : BareName(e.Name);
      std::replace(target.begin(), target.end(), '\\', '/');
      files.emplace_back(target, e.IsFolder ? std::string() : reader.ReadEntry(i));
      ++status.FilesTotal;
    }
  } catch (const EZipError& e) {
    const bool opened = e.Message().rfind("Cannot open", 0) != 0;
    return Fail(opened ? xcsArchiveDamaged : xcsCannotOpenArchive, e.Message());
  }
  if (files.empty()) return Fail(xcsNothingToDo, "No entry of \"" + FArchiveFileName + "\" to unpack");
  std::string error;
  if (!ForceFolders(FUnzipToFolder, 0755, error)) return Fail(xcsCannotWriteFile, error);
  uint64_t total = 0;
  for (const auto& [target, bytes] : files) {
    const fs::path path = fs::path(FUnzipToFolder) / target;
    std::error_code ec;
    if (target.back() == '/') {
      if (!ForceFolders(path.string(), 0755, error)) return Fail(xcsCannotWriteFile, error);
      continue;
    }
    if (FSkipIfExisting && fs::exists(path, ec)) {
      ++status.FilesSkipped;
      Warn(target, xwFileSkipped);
      continue;
    }
    if (!ForceFolders(path.parent_path().string(), 0755, error) ||
        !ReplaceFileAtomically(path.string(), bytes, kSharedFileMode, error))
      return Fail(xcsCannotWriteFile, error);
    total += bytes.size();
    ++status.FilesProcessed;
    SplitBytes(total, status.BytesProcessed, status.BytesProcessedHigh);
    SplitBytes(total, status.BytesTotal, status.BytesTotalHigh);
    if (FEventGlobalStatus) FEventGlobalStatus(status);
  }
  Completed(status, xcsSuccess);
  return xcsSuccess;
}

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

bool TXCeedZip::TestZip() {
  FErrorText.clear();
  try {
    TZipReader reader(FArchiveFileName, true);
    reader.SetPassword(FPassword);
    for (size_t i = 0; i < reader.Entries().size(); ++i)
      if (!reader.Entries()[i].IsFolder) reader.ReadEntry(i);
  } catch (const EZipError& e) {
    FErrorText = e.Message();
    return false;
  }
  return true;
}

void TXCeedZip::Abort() { FAbort.store(true); }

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
    default: return "Unknown result code " + std::to_string(code);
  }
}

int32_t ZipFiles(const std::string& archiveFileName, const std::vector<std::string>& files, bool keepFolders) {
  TXCeedZip zip(archiveFileName);
  zip.SetPreservePaths(keepFolders);
  for (const std::string& file : files) zip.AddFilesToProcess(file);
  return zip.Zip();
}

int32_t ZipSingleFile(const std::string& archiveFileName, const std::string& file, bool keepFolders) {
  return ZipFiles(archiveFileName, {file}, keepFolders);
}

int32_t UnzipArchiveToFolder(const std::string& archiveFileName, const std::string& folder, std::string& errorText) {
  TXCeedZip zip(archiveFileName);
  zip.SetPreservePaths(false);
  zip.SetUnzipToFolder(folder);
  const int32_t code = zip.UnZip();
  errorText = code == xcsSuccess ? std::string() : zip.ErrorText();
  return code;
}
