/*
 * Collects the preferences in two temporary files, packs them together with the client's own files
 * and then deletes the temporaries. The steps of SavePreferencesToFile depend on their order:
 * leftovers go first, then the registry key is exported, the portal credentials in that export are
 * emptied, the exported path is noted in the ini file, and the zip comes last. The export is
 * rewritten in place before the zip reads it, so an exception from the rewrite ends the save
 * before anything is packed.
 */
#include "preferences/PreferenceArchive.h"

#include <filesystem>

#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"
#include "preferences/OptionsManager.h"
#include "preferences/RegFileText.h"
#include "preferences/SystemPreferences.h"
#include "preferences/XCeedZip.h"

namespace {

// Ignores a missing file and a failed delete alike. It must not throw on either, because the
// destructor of TBackupFiles calls it.
void RemoveIfExists(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && AsciiSameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

const std::vector<std::string>& PreferenceArchiveClientFiles() {
  static const std::vector<std::string> files = {"ZarnPCB.dft", "ZarnSCH.dft", "ZarnSCH.MMsdft", "ZEB.RAF", "ZEB.RCS"};
  return files;
}

void BlankPortalCredentialsInRegFile(const std::string& fileName, const std::string& exportedPath) {
  std::vector<std::string> lines = ReadRegFileLines(fileName);
  const std::string accountKey = "[" + exportedPath + "\\KorvanPortal\\Account]";
  bool inAccount = false;
  bool continued = false;  // the line goes on from a value line that was blanked
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& line : lines) {
    if (continued) {
      // Long registry data runs over several lines, each but the last ending in a backslash. The
      // rest of a blanked value is dropped up to and including the first line without one; a piece
      // left behind would still hold part of the old value.
      continued = !line.empty() && line.back() == '\\';
      continue;
    }
    // The whole key line must match, closing bracket included, so a subkey of the account such as
    // [...\Account\X] ends the section.
    if (!line.empty() && line[0] == '[') inAccount = SameText(line, accountKey);
    if (inAccount) {
      const char* blanked = nullptr;
      if (StartsWithIgnoringCase(line, "\"Username\"=")) blanked = "\"Username\"=\"\"";
      if (StartsWithIgnoringCase(line, "\"Password\"=")) blanked = "\"Password\"=\"\"";
      if (blanked) {
        out.emplace_back(blanked);
        continued = !line.empty() && line.back() == '\\';
        continue;
      }
    }
    out.push_back(line);
  }
  WriteRegFileLines(fileName, out);
}

void TSystemPreferences::SavePreferencesToFile(const std::string& archivePath) {
  Export_ToIniFile();
  const std::string regFile = OptionsBackupRegFilePath();
  const std::string iniFile = OptionsBackupIniFilePath();
  // Declared before the zip object and so destroyed after it; the temporaries go on a normal
  // return and on an exception.
  struct TBackupFiles {
    std::string Reg, Ini;
    ~TBackupFiles() {
      RemoveIfExists(Reg);
      RemoveIfExists(Ini);
    }
  } backups{regFile, iniFile};
  // When the key does not exist nothing writes these files below, and copies left by an earlier
  // run would be packed instead.
  RemoveIfExists(regFile);
  RemoveIfExists(iniFile);

  bool keyExists = false;
  {
    TRegistry reg(HKEY_CURRENT_USER);
    keyExists = reg.OpenKeyReadOnly(GetPreferencesKey());
  }
  if (keyExists) {
    const std::string fullPath = GetPreferencesKeyFullPath();
    if (RunRegExe("Export \"" + fullPath + "\" \"" + regFile + "\"")) BlankPortalCredentialsInRegFile(regFile, fullPath);
    TIniFile ini(iniFile);
    ini.WriteString("Preference Key", "KeyFullPath", fullPath);
    ini.UpdateFile();
  }

  const std::string a = SpecialFolder_KorvanApplicationData();
  std::vector<std::string> files = {regFile, iniFile};
  for (const std::string& name : PreferenceArchiveClientFiles()) files.push_back(a + "/" + name);
  TXCeedZip zip(archivePath);
  zip.SetPreservePaths(false);
  for (const std::string& file : files) zip.AddFilesToProcess(file);
  if (zip.Zip() != xcsSuccess) throw Exception("The preferences were not saved: " + zip.ErrorText());
}
