// The options storage of the servers and of the host itself: named sections of named values, kept
// in the registry (one key per server below the host's preferences key, one subkey per section) or
// in INI files. The options manager hands out readers and writers; each opens its storage when it is
// made and closes it with its last reference.
//
// Value forms: Boolean is written as the text "1" or "0" and read as "True"/"False" (any case) or
// else as an Integer, non-zero meaning true; Integer is a 32-bit number value in the registry and
// decimal text in an INI file; Float an 8-byte binary value in the registry and decimal text in an
// INI file; Text a string. In the registry a number value read as Text gives its decimal text and a
// string value read as Integer is taken as a whole number; a value of any other kind reads as the
// caller's default. INI files are written through at once. In the registry each write (with the
// section's key it may create) is stored in one step; a caller that writes many values groups them
// in a TRegistryTransaction (platform/Registry.h) so that they are stored together or not at all.
//
// Every interface operation catches whatever fails inside it and answers a failing status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "base/RT_Exceptions.h"

// ---- Locations ---------------------------------------------------------------------------------

// The client settings key + "\Preferences\" (relative to HKEY_CURRENT_USER, with a trailing "\").
std::string GetPreferencesKey();
// "\" + GetPreferencesKey(): the same from the registry root. Server S keeps its options in this
// path + S.
std::string GetPreferencesKeyPath();
// "HKEY_CURRENT_USER\" + the client settings key + "\Preferences" (no trailing "\"), the form the
// registry export takes.
std::string GetPreferencesKeyFullPath();
// The client settings key of the earlier installation with that index + "\Preferences\"; empty when
// there is no such installation.
std::string GetPrevSettingsPreferencesKey(int index);

std::string OptionsBackupRegFileName();  // "OptionsBackup.Reg"
std::string OptionsBackupRegFilePath();  // in the user's application-data folder of the installation
std::string OptionsBackupIniFileName();  // "OptionsBackup.Ini"
std::string OptionsBackupIniFilePath();

// ---- Storages ----------------------------------------------------------------------------------

// A storage that cannot be opened or written, or a name it cannot hold. The message names the key
// or file.
class EOptionsStorageError : public Exception {
 public:
  using Exception::Exception;
};

// The opened storage behind a reader or writer: the registry below a key, or one INI file.
class TOptionsStorage {
 public:
  virtual ~TOptionsStorage() = default;

  virtual bool SectionExists(const std::string& section) const = 0;
  virtual bool ValueExists(const std::string& section, const std::string& name) const = 0;
  // The value names of a section in the order they were created; empty for a missing section.
  virtual std::vector<std::string> ReadSection(const std::string& section) const = 0;
  virtual std::string ReadString(const std::string& section, const std::string& name,
                                 const std::string& defaultValue) const = 0;
  virtual int32_t ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue) const = 0;
  virtual double ReadFloat(const std::string& section, const std::string& name, double defaultValue) const = 0;

  virtual void WriteString(const std::string& section, const std::string& name, const std::string& value) = 0;
  virtual void WriteInteger(const std::string& section, const std::string& name, int32_t value) = 0;
  virtual void WriteFloat(const std::string& section, const std::string& name, double value) = 0;
  virtual void EraseSection(const std::string& section) = 0;
};

// The registry below a key of the current user's hive ("\" at the start: from the root); the key is
// created when it does not exist.
std::unique_ptr<TOptionsStorage> OpenRegistryOptionsStorage(const std::string& keyPath);
// An INI file (read when it exists; every write stores the whole file at once).
std::unique_ptr<TOptionsStorage> OpenIniFileOptionsStorage(const std::string& fileName);

// True when the registry key exists below the current user's hive and holds a value or a subkey.
bool RegistryKeyHoldsData(const std::string& keyPath);

// ---- Readers -----------------------------------------------------------------------------------

class TCustomIniFileReader : public TDispatchObject, public IOptionsReader {
  ZEB_CLASS(TCustomIniFileReader, TDispatchObject, IOptionsReader)

 public:
  HRESULT ReadBoolean(const std::string& section, const std::string& name, int32_t defaultValue,
                      int32_t& value) override;
  HRESULT ReadFloat(const std::string& section, const std::string& name, double defaultValue,
                    double& value) override;
  HRESULT ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue,
                      int32_t& value) override;
  HRESULT ReadString(const std::string& section, const std::string& name, const std::string& defaultValue,
                     std::string& value) override;
  HRESULT ReadSectionText(const std::string& section, std::string& text) override;
  HRESULT SectionExists(const std::string& section, int32_t& exists) override;
  HRESULT ValueExists(const std::string& section, const std::string& name, int32_t& exists) override;

 protected:
  // Derived constructors open their storage through CreateIniFile.
  void OpenStorage(const std::string& path) { FIniFile = CreateIniFile(path); }
  // 1. The storage for a path.
  virtual std::unique_ptr<TOptionsStorage> CreateIniFile(const std::string& path) = 0;
  // 2. Whether the section exists (the storage's own test).
  virtual bool SectionExistsInStorage(const std::string& section);

  std::unique_ptr<TOptionsStorage> FIniFile;
};

// Reads the registry key `keyPath`; an empty section subkey counts as missing.
class TRegistryReader : public TCustomIniFileReader {
  ZEB_CLASS_DESCRIPTOR(TRegistryReader, TCustomIniFileReader)

 public:
  explicit TRegistryReader(const std::string& keyPath);

 protected:
  std::unique_ptr<TOptionsStorage> CreateIniFile(const std::string& path) override;
  bool SectionExistsInStorage(const std::string& section) override;

 private:
  std::string FKeyPath;
};

class TIniFileReader : public TCustomIniFileReader {
  ZEB_CLASS_DESCRIPTOR(TIniFileReader, TCustomIniFileReader)

 public:
  explicit TIniFileReader(const std::string& fileName);

 protected:
  std::unique_ptr<TOptionsStorage> CreateIniFile(const std::string& path) override;
};

// ---- Writers -----------------------------------------------------------------------------------

class TCustomIniFileWriter : public TDispatchObject, public IOptionsWriter {
  ZEB_CLASS(TCustomIniFileWriter, TDispatchObject, IOptionsWriter)

 public:
  HRESULT EraseSection(const std::string& section) override;
  HRESULT WriteBoolean(const std::string& section, const std::string& name, int32_t value) override;
  HRESULT WriteFloat(const std::string& section, const std::string& name, double value) override;
  HRESULT WriteInteger(const std::string& section, const std::string& name, int32_t value) override;
  HRESULT WriteString(const std::string& section, const std::string& name, const std::string& value) override;

 protected:
  void OpenStorage(const std::string& path) { FIniFile = CreateIniFile(path); }
  // 1. The storage for a path.
  virtual std::unique_ptr<TOptionsStorage> CreateIniFile(const std::string& path) = 0;

  std::unique_ptr<TOptionsStorage> FIniFile;
};

class TRegistryWriter : public TCustomIniFileWriter {
  ZEB_CLASS_DESCRIPTOR(TRegistryWriter, TCustomIniFileWriter)

 public:
  explicit TRegistryWriter(const std::string& keyPath);

 protected:
  std::unique_ptr<TOptionsStorage> CreateIniFile(const std::string& path) override;
};

class TIniFileWriter : public TCustomIniFileWriter {
  ZEB_CLASS_DESCRIPTOR(TIniFileWriter, TCustomIniFileWriter)

 public:
  explicit TIniFileWriter(const std::string& fileName);

 protected:
  std::unique_ptr<TOptionsStorage> CreateIniFile(const std::string& path) override;
};

// ---- The manager -------------------------------------------------------------------------------

// No state of its own; create it with NewInstance<TOptionsManager>().
class TOptionsManager : public TDispatchObject, public IOptionsManager {
  ZEB_CLASS(TOptionsManager, TDispatchObject, IOptionsManager)

 public:
  // An empty file name: the server's registry key. Otherwise the server's registry key when it holds
  // anything, else the registry path after a leading "#", else the INI file.
  HRESULT GetOptionsReader(const std::string& serverName, const std::string& fileName,
                           IOptionsReader** reader) override;
  // A writer on GetPreferencesKeyPath() + server name.
  HRESULT GetOptionsWriter(const std::string& serverName, IOptionsWriter** writer) override;
  // The server's registry key holds anything; else, for a non-empty file name, whether that file
  // exists ("#" paths are tested as file names too, so they answer false).
  HRESULT OptionsExist(const std::string& serverName, const std::string& fileName, int32_t& exist) override;
  HRESULT GetOptionsWriter_ForIniFile(const std::string& fileName, IOptionsWriter** writer) override;
};
