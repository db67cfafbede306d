/*
 * Detects the user's first run and carries settings over from the newest earlier installation.
 * MigratePreviousVersionSettings copies one file directly and sends two registry subkeys through
 * CopyRegistrySubkey, which exports each to a file, has ReplaceRegistryKeyInRegFile rewrite its
 * key lines and imports the result. Ask IsFirstRun before migrating: the copied file lands in the
 * very folder it inspects, and only a true answer already kept outlasts that.
 */
#include "preferences/PreferenceMigration.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "preferences/RegFileText.h"

namespace {

std::atomic<bool> gFirstRun{false};

bool HoldsVisibleRegularFile(const std::string& folder) {
  std::error_code ec;
  // A folder that is missing or cannot be opened sets the error at once and yields false, which
  // IsFirstRun takes as a first run. An error on a single entry does not end the walk, because
  // increment sets `ec` anew.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden
    if (it->is_regular_file(ec)) return true;
  }
  return false;
}

void RemoveIfExists(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The length in bytes of the beginning of `line` that equals `prefix` without regard to case, or
// npos when it does not begin with it. Case mapping may change the length of a character, so the
// beginning is grown character by character.
size_t CaseInsensitivePrefixLength(std::string_view line, std::string_view prefix) {
  const std::string folded = FoldCase(prefix);
  size_t i = 0;
  while (i <= line.size()) {
    const std::string head = FoldCase(line.substr(0, i));
    // The lengths compared are those of the folded texts, but the result counts bytes of the
    // unfolded line, so the caller can cut there. For the line "[hkcu\Old\X]" and the prefix
    // "[HKCU\Old" the beginning grows to 9 bytes, matches, and 9 is returned.
    if (head.size() >= folded.size()) return head == folded ? i : std::string_view::npos;
    if (i == line.size()) break;
    i = Utf8BoundaryAfter(line, i + 1);
  }
  return std::string_view::npos;
}

}  // namespace

bool IsFirstRun() {
  // A kept true answer is looked at before test mode, so it holds there too until
  // ForgetFirstRunAnswer clears it.
  if (gFirstRun.load()) return true;
  if (IsTestMode()) return false;
  const std::string folder = SpecialFolder_KorvanApplicationData();
  if (folder.empty() || HoldsVisibleRegularFile(folder)) return false;
  gFirstRun.store(true);
  return true;
}

void ForgetFirstRunAnswer() { gFirstRun.store(false); }

void MigratePreviousVersionSettings() {
  const int index = GetPrevSettings_LatestIndex();
  if (index < 0) return;
  const std::string target = SpecialFolder_KorvanApplicationData();
  const std::string source = GetPrevSettings_SpecialFolder_KorvanApplicationData(index) + "/ZEB.RAF";
  std::error_code ec;
  if (!target.empty() && std::filesystem::is_regular_file(source, ec)) {
    std::string bytes, error;
    if (!ReadWholeFile(source, bytes, error) ||
        !ReplaceFileAtomically(target + "/ZEB.RAF", bytes, kSharedFileMode, error))
      std::fprintf(stderr, "Resource allocation file not copied: %s\n", error.c_str());
  }
  const std::string key = GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(index);
  CopyRegistrySubkey(key, "Forms", target + "/OptionsBackup_Forms.Reg");
  CopyRegistrySubkey(key, "Recent Documents", target + "/OptionsBackup_RecentDocuments.Reg");
}

void CopyRegistrySubkey(const std::string& sourceKey, const std::string& subkey, const std::string& backupFile) {
  {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(sourceKey + "\\" + subkey)) return;
  }
  RemoveIfExists(backupFile);
  std::string sourcePath = "HKEY_CURRENT_USER\\" + sourceKey + "\\" + subkey;
  if (!sourcePath.empty() && sourcePath.back() == '\\') sourcePath.pop_back();
  if (RunRegExe("Export " + Quoted(sourcePath) + " " + Quoted(backupFile))) {
    // Catching here lets the backup file be deleted below and the caller go on with its next
    // subkey. The import is not reached when the rewrite throws, so unchanged key lines are not
    // imported over the source.
    try {
      ReplaceRegistryKeyInRegFile(sourcePath, "HKEY_CURRENT_USER\\" + SpecialKey_SoftwareKorvanAppZeb() + "\\" + subkey,
                                  backupFile);
      RunRegExe("Import " + Quoted(backupFile));
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", e.Message().c_str());
    }
  }
  RemoveIfExists(backupFile);
}

void ReplaceRegistryKeyInRegFile(const std::string& oldPath, const std::string& newPath, const std::string& fileName) {
  if (oldPath == newPath) return;
  std::vector<std::string> lines = ReadRegFileLines(fileName);
  // The closing bracket is left out so that subkeys match as well: with Old\Forms becoming
  // New\Forms, "[Old\Forms\Main]" turns into "[New\Forms\Main]", the rest of the line being kept.
  const std::string oldHead = "[" + oldPath;
  for (std::string& line : lines) {
    const size_t n = CaseInsensitivePrefixLength(line, oldHead);
    if (n != std::string_view::npos) line = "[" + newPath + line.substr(n);
  }
  WriteRegFileLines(fileName, lines);
}
