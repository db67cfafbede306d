// Inside the registry store: the key tree of a hive, key and value names, value data and the text
// export format that both the hive files and the export files use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace registry_text {

struct TextLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

struct TRegValue {
  std::string Name;
  uint32_t Kind = REG_NONE;
  std::vector<uint8_t> Data;
  // Whether Name is plain ASCII, told where a key's value is made (names never change), so that a
  // lookup by an ASCII name compares bytes only.
  bool AsciiName = false;
};

struct TKeyNode {
  std::string Name;
  std::vector<TRegValue> Values;  // in creation order
  std::map<std::string, std::unique_ptr<TKeyNode>, TextLess> SubKeys;

  const TRegValue* FindValue(std::string_view name) const;
  // False when the value already held that kind and data.
  bool SetValue(std::string_view name, uint32_t kind, std::vector<uint8_t> data);
  bool RemoveValue(std::string_view name);
  TKeyNode* FindSubKey(std::string_view name) const;
};

TKeyNode* FindKey(TKeyNode& root, const std::vector<std::string>& parts);
// The key, created with its missing parents; the flag tells whether anything was created.
std::pair<TKeyNode*, bool> EnsureKey(TKeyNode& root, const std::vector<std::string>& parts);
// Removes the key (parts not empty) with everything below it; false when it does not exist.
bool RemoveKey(TKeyNode& root, const std::vector<std::string>& parts);

// ---- Names -------------------------------------------------------------------------------------

// The deepest and longest key path the store holds below a root: 256 key names and 16,383
// characters (the "\" between the names counted). Deeper or longer paths are refused when a key is
// made or looked up, and a hive or import file that names one is not read.
inline constexpr size_t kMaxKeyDepth = 256;
inline constexpr size_t kMaxKeyPathLength = 16383;
// False with a reason when the path is deeper or longer than the limits.
bool WithinKeyPathLimits(const std::vector<std::string>& parts, std::string& reason);

const char* RootKeyName(HKEY root);
// "HKEY_CURRENT_USER", "HKCU", "HKEY_LOCAL_MACHINE", "HKLM", in any case.
bool RootKeyFromName(std::string_view name, HKEY& root);
// A path of key names separated by "\" (no leading or trailing one); an empty path gives no parts.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts, std::string& reason);
// A root's name, then optionally "\" and a key path; one trailing "\" is allowed.
bool SplitFullKeyPath(std::string_view fullPath, HKEY& root, std::vector<std::string>& parts, std::string& reason);
std::string JoinKeyPath(const std::vector<std::string>& parts);
bool IsValidValueName(std::string_view name, std::string& reason);

// ---- Value data --------------------------------------------------------------------------------

// UTF-16LE with a terminating zero.
std::vector<uint8_t> EncodeStringData(std::string_view text);
// Up to the first zero; an odd last byte is ignored.
std::string DecodeStringData(const std::vector<uint8_t>& data);
// Each item with a terminating zero, then one more zero (an empty list is a single zero).
std::vector<uint8_t> EncodeMultiStringData(const std::vector<std::string>& items);
std::vector<std::string> DecodeMultiStringData(const std::vector<uint8_t>& data);

// ---- Text format -------------------------------------------------------------------------------

struct TTextError {
  int Line = 0;  // from 1; 0 for the file as a whole
  std::string Reason;
};

struct TRegOp {
  enum TKind { CreateKey, DeleteKey, SetValue, DeleteValue };
  TKind Kind = CreateKey;
  HKEY Root = HKEY_CURRENT_USER;
  std::vector<std::string> Path;
  TRegValue Value;  // SetValue: the value; DeleteValue: its name
  int Line = 0;
};

// Reads a file in the export format (UTF-16LE with byte-order mark, or UTF-8 with or without one)
// into its operations, in file order. Nothing is produced when any line is wrong. With
// `nestedKeyLines` the hive's own short key lines are read as well (see FormatHive).
bool ParseRegFile(std::string_view bytes, std::vector<TRegOp>& ops, TTextError& error, bool nestedKeyLines = false);
// False when the operation changed nothing.
bool ApplyOp(TKeyNode& tree, const TRegOp& op);

// A hive file: the export format holding keys of one root only, where a key may also be named by a
// nested key line (see FormatHive).
bool LoadHive(std::string_view bytes, HKEY root, TKeyNode& tree, TTextError& error);
// The whole hive as UTF-8 text with LF line ends; the root's own line only when it holds values.
// Keys down to kHiveFullPathDepth levels get the export format's "[full path]" line, so an ordinary
// hive is a plain export file; a deeper key gets a nested key line "[depth\name]" instead: the key
// `name`, `depth` levels below the root, under the key of depth - 1 named by the lines above it. So
// each key's name is stored once, and the file grows with the number of keys, not with their depth.
inline constexpr size_t kHiveFullPathDepth = 16;
std::string FormatHive(const TKeyNode& tree, std::string_view rootName);
// A key and everything below it, under its full path, as UTF-8 text with CR LF line ends.
std::string FormatExport(const TKeyNode& node, const std::string& fullPath);
// The text as UTF-16LE with a byte-order mark.
std::string EncodeUtf16File(std::string_view utf8);

}  // namespace registry_text
