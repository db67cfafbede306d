/*
 * Turns requests for named values into registry or INI file operations. TOptionsManager picks the
 * source and builds a reader or writer, whose constructor calls OpenStorage; that reaches the
 * class's own CreateIniFile and keeps the resulting storage in FIniFile. Later calls run inside
 * SafeCall and go on to that storage, so an exception from it ends as a failing HRESULT. The
 * registry storage keeps just a key path and opens a new TRegistry for each operation, while the
 * INI storage holds one TIniFile. Server keys come from ServerKeyPath, so reader, writer and
 * existence test address the same place.
 */
#include "preferences/OptionsManager.h"

#include <new>
#include <utility>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "platform/SafeCall.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"

// ---- Locations ---------------------------------------------------------------------------------

std::string GetPreferencesKey() { return SpecialKey_SoftwareKorvanAppZeb() + "\\Preferences\\"; }

std::string GetPreferencesKeyPath() { return "\\" + GetPreferencesKey(); }

std::string GetPreferencesKeyFullPath() {
  std::string path = "HKEY_CURRENT_USER\\" + GetPreferencesKey();
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::string GetPrevSettingsPreferencesKey(int index) {
  std::string key = GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb(index);
  // Without this test a missing installation would give "\Preferences\", which looks like a usable
  // path from the root.
  if (key.empty()) return {};
  return key + "\\Preferences\\";
}

std::string OptionsBackupRegFileName() { return "OptionsBackup.Reg"; }
std::string OptionsBackupRegFilePath() { return SpecialFolder_KorvanApplicationData() + "/" + OptionsBackupRegFileName(); }
std::string OptionsBackupIniFileName() { return "OptionsBackup.Ini"; }
std::string OptionsBackupIniFilePath() { return SpecialFolder_KorvanApplicationData() + "/" + OptionsBackupIniFileName(); }

// ---- Storages ----------------------------------------------------------------------------------

namespace {

void CheckSectionName(const std::string& section) {
  if (section.empty()) throw EOptionsStorageError("An options section needs a name");
}

// A key path as the registry view takes it from the root: one leading "\".
std::string RootedKey(const std::string& keyPath) {
  // "Software\X\" and "\Software\X" both become "\Software\X"; an empty path becomes "\", the root
  // of the hive.
  std::string key = keyPath;
  while (!key.empty() && key.back() == '\\') key.pop_back();
  if (key.empty() || key.front() != '\\') key.insert(key.begin(), '\\');
  return key;
}

// Holds no open key between calls. Reads open the section read-only, so asking for a missing
// section does not create it; writes go through CreateSection, which does.
class TRegistryOptionsStorage : public TOptionsStorage {
 public:
  explicit TRegistryOptionsStorage(const std::string& keyPath) : FKey(RootedKey(keyPath)) {
    TRegistry registry(HKEY_CURRENT_USER);
    // Creates the key when it is missing, for readers as well as writers. Such a key is still
    // empty, so RegistryKeyHoldsData goes on answering false for it until something is written.
    if (!registry.OpenKey(FKey, true))
      throw EOptionsStorageError("The registry key \"HKEY_CURRENT_USER" + FKey + "\" cannot be opened");
  }

  bool SectionExists(const std::string& section) const override {
    CheckSectionName(section);
    return RegistryKeyHoldsData(SectionKey(section));
  }

  bool ValueExists(const std::string& section, const std::string& name) const override {
    TRegistry registry(HKEY_CURRENT_USER);
    return OpenSection(registry, section) && registry.ValueExists(name);
  }

  std::vector<std::string> ReadSection(const std::string& section) const override {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!OpenSection(registry, section)) return {};
    return registry.GetValueNames();
  }

  std::string ReadString(const std::string& section, const std::string& name,
                         const std::string& defaultValue) const override {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!OpenSection(registry, section)) return defaultValue;
    // The stored kind is checked before reading, so binary data falls to defaultValue instead of
    // reaching ReadString. A number value 42 comes back as "42".
    switch (registry.GetDataType(name)) {
      case TRegDataType::rdString:
      case TRegDataType::rdExpandString:
        return registry.ReadString(name);
      case TRegDataType::rdInteger:
        return std::to_string(registry.ReadInteger(name));
      default:
        return defaultValue;
    }
  }

  int32_t ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue) const override {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!OpenSection(registry, section)) return defaultValue;
    switch (registry.GetDataType(name)) {
      case TRegDataType::rdInteger:
        return registry.ReadInteger(name);
      case TRegDataType::rdString:
      case TRegDataType::rdExpandString:
        // Text that is no whole number, such as "abc", gives defaultValue.
        return StrToIntDef(registry.ReadString(name), defaultValue);
      default:
        return defaultValue;
    }
  }

  double ReadFloat(const std::string& section, const std::string& name, double defaultValue) const override {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!OpenSection(registry, section)) return defaultValue;
    TRegDataInfo info;
    // Both kind and size must match what WriteFloat stores. A string "1.5" or a binary value of 4
    // bytes gives defaultValue, not a converted number.
    if (!registry.GetDataInfo(name, info) || info.RegData != TRegDataType::rdBinary || info.DataSize != sizeof(double))
      return defaultValue;
    return registry.ReadFloat(name);
  }

  void WriteString(const std::string& section, const std::string& name, const std::string& value) override {
    // Opened before CreateSection so that a new section key and its value belong to one step. If
    // anything throws before Commit, the key is not left behind without its value.
    TRegistryTransaction transaction(HKEY_CURRENT_USER);
    TRegistry registry(HKEY_CURRENT_USER);
    CreateSection(registry, section);
    registry.WriteString(name, value);
    transaction.Commit();
  }

  void WriteInteger(const std::string& section, const std::string& name, int32_t value) override {
    TRegistryTransaction transaction(HKEY_CURRENT_USER);
    TRegistry registry(HKEY_CURRENT_USER);
    CreateSection(registry, section);
    // An existing string value keeps its kind: "5" overwritten with 7 becomes the text "7". A new
    // value, or one of another kind, is stored as a number. ReadInteger accepts both forms.
    TRegDataType kind = registry.GetDataType(name);
    if (kind == TRegDataType::rdString || kind == TRegDataType::rdExpandString)
      registry.WriteString(name, std::to_string(value));
    else
      registry.WriteInteger(name, value);
    transaction.Commit();
  }

  void WriteFloat(const std::string& section, const std::string& name, double value) override {
    TRegistryTransaction transaction(HKEY_CURRENT_USER);
    TRegistry registry(HKEY_CURRENT_USER);
    CreateSection(registry, section);
    // Replaces the value without asking for its earlier kind, unlike WriteInteger, because
    // ReadFloat accepts just the binary form.
    registry.WriteFloat(name, value);
    transaction.Commit();
  }

  void EraseSection(const std::string& section) override {
    // Needed before the delete: with an empty name SectionKey would give FKey plus "\", which
    // points at the storage's own key and not at a section.
    CheckSectionName(section);
    TRegistry registry(HKEY_CURRENT_USER);
    registry.DeleteKey(SectionKey(section));
  }

 private:
  std::string SectionKey(const std::string& section) const { return FKey + "\\" + section; }

  // Answers false for a section that cannot be opened, which the readers turn into the default, an
  // empty list or "not found". An empty section name throws instead, so it is not mistaken for a
  // missing section.
  bool OpenSection(TRegistry& registry, const std::string& section) const {
    CheckSectionName(section);
    return registry.OpenKeyReadOnly(SectionKey(section));
  }

  // Throws where OpenSection answers false, since a write has no default to fall back on. Callers
  // hold a transaction open at this point and leave it uncommitted when this throws.
  void CreateSection(TRegistry& registry, const std::string& section) const {
    CheckSectionName(section);
    if (!registry.OpenKey(SectionKey(section), true))
      throw EOptionsStorageError("The registry key \"HKEY_CURRENT_USER" + SectionKey(section) +
                                 "\" cannot be opened");
  }

  std::string FKey;  // from the root, with one leading "\"
};

// Passes calls on to one TIniFile that lives as long as the storage. Section names are checked
// here for writes and erasing; reads hand an empty name on to TIniFile, whereas the registry
// storage throws for it.
class TIniFileOptionsStorage : public TOptionsStorage {
 public:
  explicit TIniFileOptionsStorage(const std::string& fileName) : FFile(fileName) {}

  bool SectionExists(const std::string& section) const override { return FFile.SectionExists(section); }
  bool ValueExists(const std::string& section, const std::string& name) const override {
    return FFile.ValueExists(section, name);
  }
  std::vector<std::string> ReadSection(const std::string& section) const override {
    return FFile.ReadSection(section);
  }
  std::string ReadString(const std::string& section, const std::string& name,
                         const std::string& defaultValue) const override {
    return FFile.ReadString(section, name, defaultValue);
  }
  int32_t ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue) const override {
    return FFile.ReadInteger(section, name, defaultValue);
  }
  double ReadFloat(const std::string& section, const std::string& name, double defaultValue) const override {
    return FFile.ReadFloat(section, name, defaultValue);
  }

  void WriteString(const std::string& section, const std::string& name, const std::string& value) override {
    CheckSectionName(section);
    FFile.WriteString(section, name, value);
    // Follows each change directly, so callers have no closing or saving step to remember; writing
    // many values stores the file once per value.
    FFile.UpdateFile();
  }
  void WriteInteger(const std::string& section, const std::string& name, int32_t value) override {
    CheckSectionName(section);
    FFile.WriteInteger(section, name, value);
    FFile.UpdateFile();
  }
  void WriteFloat(const std::string& section, const std::string& name, double value) override {
    CheckSectionName(section);
    FFile.WriteFloat(section, name, value);
    FFile.UpdateFile();
  }
  void EraseSection(const std::string& section) override {
    CheckSectionName(section);
    FFile.EraseSection(section);
    FFile.UpdateFile();
  }

 private:
  TIniFile FFile;
};

// An empty name would make ServerKeyPath give the preferences key itself, the parent of all the
// servers' keys. Reads and writes would then treat the servers as sections of one storage.
void CheckServerName(const std::string& serverName) {
  if (serverName.empty()) throw EOptionsStorageError("The options storage needs a server name");
}

// Plain joining works because GetPreferencesKeyPath ends in "\".
std::string ServerKeyPath(const std::string& serverName) { return GetPreferencesKeyPath() + serverName; }

// A new reader or writer as the interface the caller asked for.
template <class I, class T, class... Args>
ComPtr<I> NewInterface(Args&&... args) {
  // T's constructor opens its storage, so its exceptions pass through here to the
  // SafeCallInterface around the caller.
  return ComPtr<I>(NewInstance<T>(std::forward<Args>(args)...));
}

}  // namespace

std::unique_ptr<TOptionsStorage> OpenRegistryOptionsStorage(const std::string& keyPath) {
  return std::make_unique<TRegistryOptionsStorage>(keyPath);
}

std::unique_ptr<TOptionsStorage> OpenIniFileOptionsStorage(const std::string& fileName) {
  if (fileName.empty()) throw EOptionsStorageError("An options file needs a name");
  return std::make_unique<TIniFileOptionsStorage>(fileName);
}

// Opens read-only, so the test does not create the key it asks about; GetOptionsReader relies on
// this when it chooses a source. A subkey counts even if it is empty itself.
bool RegistryKeyHoldsData(const std::string& keyPath) {
  TRegistry registry(HKEY_CURRENT_USER);
  if (!registry.OpenKeyReadOnly(RootedKey(keyPath))) return false;
  TRegKeyInfo info;
  return registry.GetKeyInfo(info) && (info.NumValues > 0 || info.NumSubKeys > 0);
}

// ---- Readers -----------------------------------------------------------------------------------

HRESULT TCustomIniFileReader::ReadBoolean(const std::string& section, const std::string& name,
                                          int32_t defaultValue, int32_t& value) {
  // Set before SafeCall, so a failure leaves 0 and not defaultValue. Callers must look at the
  // HRESULT to tell a failure from a stored false. The other readers clear their results in the
  // same way.
  value = 0;
  return SafeCall([&] {
    // The empty default lets a missing value fall through to ReadInteger, which then supplies the
    // caller's default as 1 or 0. "TRUE" is settled by SameText, "1" and "2" become true as
    // numbers, and in the registry "yes" gives the default.
    std::string text = FIniFile->ReadString(section, name, "");
    if (SameText(text, "True"))
      value = Bool32(true);
    else if (SameText(text, "False"))
      value = Bool32(false);
    else
      value = Bool32(FIniFile->ReadInteger(section, name, defaultValue != 0 ? 1 : 0) != 0);
  });
}

HRESULT TCustomIniFileReader::ReadFloat(const std::string& section, const std::string& name, double defaultValue,
                                        double& value) {
  value = 0;
  return SafeCall([&] { value = FIniFile->ReadFloat(section, name, defaultValue); });
}

HRESULT TCustomIniFileReader::ReadInteger(const std::string& section, const std::string& name,
                                          int32_t defaultValue, int32_t& value) {
  value = 0;
  return SafeCall([&] { value = FIniFile->ReadInteger(section, name, defaultValue); });
}

HRESULT TCustomIniFileReader::ReadString(const std::string& section, const std::string& name,
                                         const std::string& defaultValue, std::string& value) {
  value.clear();
  return SafeCall([&] { value = FIniFile->ReadString(section, name, defaultValue); });
}

HRESULT TCustomIniFileReader::ReadSectionText(const std::string& section, std::string& text) {
  text.clear();
  return SafeCall([&] {
    // Gathered apart and moved at the end, so a failure midway leaves `text` empty. Names A and B
    // give "A\r\nB\r\n"; each name, the last included, ends with a line break.
    std::string lines;
    for (const std::string& name : FIniFile->ReadSection(section)) lines += name + "\r\n";
    text = std::move(lines);
  });
}

HRESULT TCustomIniFileReader::SectionExists(const std::string& section, int32_t& exists) {
  exists = 0;
  // Goes through the virtual method, not straight to FIniFile, so that a derived reader can put
  // its own test in place.
  return SafeCall([&] { exists = Bool32(SectionExistsInStorage(section)); });
}

HRESULT TCustomIniFileReader::ValueExists(const std::string& section, const std::string& name, int32_t& exists) {
  exists = 0;
  return SafeCall([&] { exists = Bool32(FIniFile->ValueExists(section, name)); });
}

bool TCustomIniFileReader::SectionExistsInStorage(const std::string& section) {
  return FIniFile->SectionExists(section);
}

// OpenStorage is called here and not in the base constructor, because a virtual call made there
// would not reach this class's CreateIniFile. FKeyPath keeps the rooted form for
// SectionExistsInStorage; the storage roots keyPath for itself.
TRegistryReader::TRegistryReader(const std::string& keyPath) : FKeyPath(RootedKey(keyPath)) { OpenStorage(keyPath); }

std::unique_ptr<TOptionsStorage> TRegistryReader::CreateIniFile(const std::string& path) {
  return OpenRegistryOptionsStorage(path);
}

bool TRegistryReader::SectionExistsInStorage(const std::string& section) {
  // RootedKey strips trailing "\", so without this check an empty name would test FKeyPath itself
  // and answer for the whole key.
  CheckSectionName(section);
  return RegistryKeyHoldsData(FKeyPath + "\\" + section);
}

TIniFileReader::TIniFileReader(const std::string& fileName) { OpenStorage(fileName); }

std::unique_ptr<TOptionsStorage> TIniFileReader::CreateIniFile(const std::string& path) {
  return OpenIniFileOptionsStorage(path);
}

// ---- Writers -----------------------------------------------------------------------------------

HRESULT TCustomIniFileWriter::EraseSection(const std::string& section) {
  // The writers have no result besides the HRESULT, so a caller that ignores it does not learn
  // that a change was not stored.
  return SafeCall([&] { FIniFile->EraseSection(section); });
}

HRESULT TCustomIniFileWriter::WriteBoolean(const std::string& section, const std::string& name, int32_t value) {
  // Any non-zero value is stored as the text "1". ReadBoolean finds neither "True" nor "False" in
  // it and gets its answer from ReadInteger, which converts the text. In the registry a later
  // WriteInteger under the same name keeps the string kind.
  return SafeCall([&] { FIniFile->WriteString(section, name, value != 0 ? "1" : "0"); });
}

HRESULT TCustomIniFileWriter::WriteFloat(const std::string& section, const std::string& name, double value) {
  return SafeCall([&] { FIniFile->WriteFloat(section, name, value); });
}

HRESULT TCustomIniFileWriter::WriteInteger(const std::string& section, const std::string& name, int32_t value) {
  return SafeCall([&] { FIniFile->WriteInteger(section, name, value); });
}

HRESULT TCustomIniFileWriter::WriteString(const std::string& section, const std::string& name,
                                          const std::string& value) {
  return SafeCall([&] { FIniFile->WriteString(section, name, value); });
}

// Opening creates the key at once, before the first write, so making a writer can already fail
// when the key cannot be opened.
TRegistryWriter::TRegistryWriter(const std::string& keyPath) { OpenStorage(keyPath); }

std::unique_ptr<TOptionsStorage> TRegistryWriter::CreateIniFile(const std::string& path) {
  return OpenRegistryOptionsStorage(path);
}

// An empty file name throws in OpenIniFileOptionsStorage, so the writer is not made.
TIniFileWriter::TIniFileWriter(const std::string& fileName) { OpenStorage(fileName); }

std::unique_ptr<TOptionsStorage> TIniFileWriter::CreateIniFile(const std::string& path) {
  return OpenIniFileOptionsStorage(path);
}

// ---- The manager -------------------------------------------------------------------------------

HRESULT TOptionsManager::GetOptionsReader(const std::string& serverName, const std::string& fileName,
                                          IOptionsReader** reader) {
  return SafeCallInterface(reader, [&] {
    CheckServerName(serverName);
    const std::string serverKey = ServerKeyPath(serverName);
    // The order decides the source: once the server's key holds anything, fileName is ignored,
    // even one starting with "#". With an empty fileName the registry is used whether or not the
    // key holds data.
    if (fileName.empty() || RegistryKeyHoldsData(serverKey)) return NewInterface<IOptionsReader, TRegistryReader>(serverKey);
    if (fileName.front() == '#') {
      // A bare "#" would leave an empty path, which RootedKey turns into the root of the hive.
      // Otherwise "#\Software\X" gives the key path "\Software\X".
      if (fileName.size() == 1) throw EOptionsStorageError("The options file name \"#\" names no registry key");
      return NewInterface<IOptionsReader, TRegistryReader>(fileName.substr(1));
    }
    return NewInterface<IOptionsReader, TIniFileReader>(fileName);
  });
}

// Writes go to the registry even if the options were read from a file. After the first stored
// value GetOptionsReader prefers the registry, so settings present just in the file are no longer
// seen; a caller that wants to keep them must copy them over.
HRESULT TOptionsManager::GetOptionsWriter(const std::string& serverName, IOptionsWriter** writer) {
  return SafeCallInterface(writer, [&] {
    CheckServerName(serverName);
    return NewInterface<IOptionsWriter, TRegistryWriter>(ServerKeyPath(serverName));
  });
}

HRESULT TOptionsManager::OptionsExist(const std::string& serverName, const std::string& fileName, int32_t& exist) {
  exist = 0;
  return SafeCall([&] {
    CheckServerName(serverName);
    // The file is looked for just when the key holds nothing. A result of 0 does not mean that
    // GetOptionsReader fails: with an empty fileName it still gives a reader, whose reads return
    // the defaults.
    bool found = RegistryKeyHoldsData(ServerKeyPath(serverName)) || (!fileName.empty() && FileExists(fileName));
    exist = Bool32(found);
  });
}

HRESULT TOptionsManager::GetOptionsWriter_ForIniFile(const std::string& fileName, IOptionsWriter** writer) {
  // The name goes straight to the INI storage, so a leading "#" has no special meaning here,
  // unlike in GetOptionsReader.
  return SafeCallInterface(writer, [&] { return NewInterface<IOptionsWriter, TIniFileWriter>(fileName); });
}
