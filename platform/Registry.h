// The registry: keys with typed values in two hives, the current user's and the local machine's.
//
// Keys are written as "\"-separated paths ("Software\Korvan\TestMode"); key and value names compare
// without regard to case and keep the case they were created with. Each hive lives in one file in
// the registry's text export format (UTF-8): the user hive in
// $XDG_CONFIG_HOME/Korvan/registry/user.reg, shared by every installation, the machine hive in
// "System/registry/machine.reg" of the installation folder (SpecialFolders.h). Every change takes an
// exclusive lock on "<hive>.lock", re-reads the hive when another process replaced it, writes the
// whole hive to a temporary file and renames it over the old one; readers see whole files only and
// pick up other processes' changes on their next call; TRegistryTransaction stores many changes in
// one replacement. A hive whose text cannot be read is reported to the damage handler (path, line,
// reason) and moved aside to "<hive>.damaged[.N]", never overwritten; so is a user hive that is a
// symbolic link or another user's file (it is never read or written through). A hive file that
// cannot be read at all (a folder in its place, no access) is reported once, reads as empty and
// keeps this process's changes in memory only; it is never written. The user hive's folder is
// refused when it belongs to another user. Keys lie at most 256 levels below the root and their
// paths have at most 16,383 characters (RegistryText.h); deeper keys in the file are written in a
// nested form that names each key once.
//
// Value data is kept as the registry keeps it: strings are UTF-16 with a terminating zero, so
// `GetDataSize` of "abc" is 8; numbers are little-endian.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/RT_Exceptions.h"

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Value kinds as the registry numbers them.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString, rdInt64 };

struct TRegDataInfo {
  TRegDataType RegData = TRegDataType::rdUnknown;
  uint32_t Kind = REG_NONE;  // the registry's own number of the kind
  uint32_t DataSize = 0;     // in bytes
};

struct TRegKeyInfo {
  int NumSubKeys = 0;
  int NumValues = 0;
};

// Raised when a value cannot be read as asked, a change cannot be stored, a name is not allowed, or
// an import or export fails. The message names the key or file and what is wrong.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// A hive that could not be read.
struct TRegistryDamage {
  std::string HivePath;
  int Line = 0;          // 0 when the file as a whole is wrong (encoding, missing header)
  std::string Reason;
  std::string MovedTo;   // empty when the file could not be moved aside
  // The file could not be read at all (a folder, no access): it reads as empty, changes are kept
  // in memory for this process only, and the file is left as it is.
  bool Unreadable = false;
};
// Receives every damaged hive found; called without any registry lock held (except the one of a
// transaction that found it). The default handler
// writes one line to standard error. An empty function restores the default.
void SetRegistryDamageHandler(std::function<void(const TRegistryDamage&)> handler);

// The file that holds a hive; raises ERegistryException for any other root key.
std::string RegistryHivePath(HKEY rootKey);

// One view on the registry: a root key and at most one open key. Key paths that begin with "\" are
// taken from the root, others from the open key (from the root when none is open); one leading and
// one trailing "\" are ignored. Not for use by several threads at once; the hives themselves are.
class TRegistry {
 public:
  explicit TRegistry(HKEY rootKey = HKEY_CURRENT_USER);

  HKEY RootKey() const { return FRootKey; }
  // Closes the open key. Raises ERegistryException for a root other than the two hives.
  void SetRootKey(HKEY rootKey);

  // The open key's path below the root, without leading "\" (empty: the root itself).
  const std::string& CurrentPath() const { return FCurrentPath; }
  bool HasCurrentKey() const { return FOpen; }
  bool ReadOnly() const { return FReadOnly; }

  // Opens the key, creating it and its missing parents when `canCreate`. False when it does not
  // exist (and may not be created) or its path is not a valid key name (an empty name between two
  // "", a line break or a zero character) or lies beyond the store's limits (more than 256 levels
  // below the root or more than 16,383 characters). Raises ERegistryException when a key to be
  // created cannot be stored, a path beyond the limits among them.
  bool OpenKey(std::string_view key, bool canCreate);
  // Opens an existing key for reading; writes through this view then raise ERegistryException.
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();
  // Creates the key (with its parents) without opening it. False when its path is not valid;
  // raises ERegistryException for a path beyond the limits or a key that cannot be stored.
  bool CreateKey(std::string_view key);
  bool KeyExists(std::string_view key) const;
  // Deletes the key with all its subkeys and values. False when it does not exist; the root of a
  // hive cannot be deleted.
  bool DeleteKey(std::string_view key);

  // About the open key (the root when none is open). Names come sorted without regard to case for
  // subkeys, in creation order for values.
  std::vector<std::string> GetKeyNames() const;
  std::vector<std::string> GetValueNames() const;
  bool HasSubKeys() const;
  bool GetKeyInfo(TRegKeyInfo& info) const;  // false when the open key no longer exists

  bool ValueExists(std::string_view name) const;
  bool DeleteValue(std::string_view name);  // false when there is no such value
  bool GetDataInfo(std::string_view name, TRegDataInfo& info) const;  // false when missing
  TRegDataType GetDataType(std::string_view name) const;  // rdUnknown when missing
  int GetDataSize(std::string_view name) const;           // -1 when missing

  // Typed reads. A missing value reads as an empty text for ReadString; every other read of a
  // missing value, and every read of a value of another kind, raises ERegistryException.
  std::string ReadString(std::string_view name) const;  // string or expandable string, unexpanded
  int32_t ReadInteger(std::string_view name) const;     // 32-bit number
  int64_t ReadInt64(std::string_view name) const;       // 64-bit number
  std::vector<std::string> ReadMultiString(std::string_view name) const;
  std::vector<uint8_t> ReadBinaryData(std::string_view name) const;  // binary or a kind without a type
  double ReadFloat(std::string_view name) const;        // 8-byte binary value

  // Writes create the value or replace it (with its kind). They raise ERegistryException when the
  // view is read-only, the open key was deleted meanwhile, a name or text is not allowed (control
  // characters CR, LF or zero in names, text that is not UTF-8, zeros inside strings) or the hive
  // cannot be stored.
  void WriteString(std::string_view name, std::string_view value);
  void WriteExpandString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, int32_t value);
  void WriteInt64(std::string_view name, int64_t value);
  void WriteMultiString(std::string_view name, const std::vector<std::string>& value);
  void WriteBinaryData(std::string_view name, const void* data, size_t size);
  void WriteBinaryData(std::string_view name, const std::vector<uint8_t>& data) { WriteBinaryData(name, data.data(), data.size()); }
  void WriteFloat(std::string_view name, double value);

 private:
  struct TResolved;
  bool Resolve(std::string_view key, TResolved& out) const;
  std::string ValueOwner() const;
  bool ReadRaw(std::string_view name, uint32_t& kind, std::vector<uint8_t>& data) const;
  [[noreturn]] void InvalidType(std::string_view name) const;
  void WriteRaw(std::string_view name, uint32_t kind, std::vector<uint8_t> data);

  HKEY FRootKey;
  bool FOpen = false;
  bool FReadOnly = false;
  std::string FCurrentPath;
  std::vector<std::string> FCurrentParts;
};

namespace registry_store {
class THive;
}

// Groups the changes that this thread makes to one hive into one replacement of its file, so that
// the file holds either all of them or none, whatever happens to the process meanwhile. While the
// transaction is open, the hive stays locked against other processes' writers and this process's
// other threads; the thread's own reads see its changes. Commit stores them in one step; a
// transaction that ends without Commit drops every change made since it began. Transactions on the
// same hive nest: only the outermost one stores, and an inner one that ends without Commit makes
// the outer Commit fail and drop everything. A single write outside any transaction is stored at
// once, as ever.
class TRegistryTransaction {
 public:
  // Raises ERegistryException when the hive's folder or lock cannot be had or the hive is damaged.
  explicit TRegistryTransaction(HKEY rootKey = HKEY_CURRENT_USER);
  ~TRegistryTransaction();
  TRegistryTransaction(const TRegistryTransaction&) = delete;
  TRegistryTransaction& operator=(const TRegistryTransaction&) = delete;

  // Stores the changes (nothing when there are none) and ends the transaction. Raises
  // ERegistryException when they cannot be stored; the file is then as it was before.
  void Commit();

 private:
  registry_store::THive* FHive = nullptr;
};

// Lets this thread read one hive many times without looking at its file each time: the first read
// brings the hive up to date with its file, as every read does, and the reads after it, for as long
// as the snapshot lives, see that content and this thread's own changes (a change is made under the
// hive's lock on the file's newest content, as ever). For a bulk read such as a set of preferences:
// it reads one consistent state of the file, as if another process's store had come just before or
// just after it. The hive is held against this process's other threads meanwhile, as a transaction
// holds it. Snapshots nest; one that cannot be made (no hive path) leaves every read as it is.
class TRegistryReadSnapshot {
 public:
  explicit TRegistryReadSnapshot(HKEY rootKey = HKEY_CURRENT_USER);
  ~TRegistryReadSnapshot();
  TRegistryReadSnapshot(const TRegistryReadSnapshot&) = delete;
  TRegistryReadSnapshot& operator=(const TRegistryReadSnapshot&) = delete;

 private:
  registry_store::THive* FHive = nullptr;
};

// Removes the temporary files that processes which died while storing the user hive left beside it
// ("user.reg.tmp.XXXXXX"). Runs under the hive's lock, so a live writer's temporary is never among
// them. Failures are ignored.
void RemoveStaleHiveTemporaries();

// ---- What the registry's command-line tool does ------------------------------------------------
// Full key paths start with the root's name: "HKEY_CURRENT_USER\Software\Korvan" (also "HKCU\...",
// "HKEY_LOCAL_MACHINE\..." and "HKLM\...").

// Writes the key, its values and all its subkeys to a file in the text export format, version 5:
// UTF-16LE with a byte-order mark, the header "Windows Registry Editor Version 5.00", one
// "[full key path]" line per key followed by its value lines, CR LF line ends. The file is replaced
// atomically; an export of HKEY_CURRENT_USER is private data (mode 0600, an existing file keeps
// only its owner's bits), one of the machine's hive is written 0644. Raises ERegistryException when the key does not exist, the file exists and
// `overwrite` is false, or the file cannot be written.
void RegExportKey(std::string_view fullKeyPath, const std::string& fileName, bool overwrite = true);

// Applies a file in the text export format (UTF-16 with byte-order mark, or UTF-8 with or without
// one): creates keys, sets values, deletes "[-key]" keys and "name"=- values. The whole file is
// checked first; a file with any error changes nothing and raises ERegistryException naming the file
// and line. Each hive is changed in one step.
void RegImportFile(const std::string& fileName);

// Deletes a key with everything below it. False when it does not exist. Raises ERegistryException for
// a path that names no key of the two hives, or a hive's root.
bool RegDeleteKeyTree(std::string_view fullKeyPath);
