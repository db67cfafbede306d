/*
 * Turns the registry's text export format into key trees and back. Reading takes two steps: the
 * bytes are decoded to UTF-8, cut into lines and parsed into a list of operations, each with its
 * root, path and line number; only then are operations applied to a tree, so a text with a syntax
 * error yields none at all. Writing walks a tree depth first and prints one block per key, with LF
 * line ends and short nested key lines for a hive, or CR LF and full paths for an export. Both
 * directions must agree on quoting, hexadecimal data and nested lines, or a stored hive would not
 * load again.
 */
#include "platform/RegistryText.h"

#include <cstdio>

#include "base/RT_Text.h"
#include "platform/FileText.h"

namespace registry_text {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// The length 3 is given because a string_view built from the bare literal would stop at its zero
// and never search for that character.
bool HasLineBreakOrZero(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to 8 hexadecimal digits.
bool ParseHex32(std::string_view s, uint32_t& value) {
  // Eight digits of four bits fill the 32 bits exactly, so the shift below never loses a digit. On
  // failure `value` may already be changed: "1g" returns false and leaves 1.
  if (s.empty() || s.size() > 8) return false;
  value = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    value = value << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

// Bytes as two-digit hexadecimal numbers separated by commas; a comma at the end is allowed.
bool ParseHexBytes(std::string_view s, std::vector<uint8_t>& out) {
  s = Trim(s);
  // An empty list is valid and gives no bytes, which is how zero-length data is stored. In
  // "01,02," the rest behind the last comma is empty and ends the loop, while "01,,02" fails
  // because ParseHex32 refuses the empty item.
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view item = Trim(s.substr(0, comma));
    uint32_t v;
    if (item.size() > 2 || !ParseHex32(item, v)) return false;
    out.push_back(static_cast<uint8_t>(v));
    if (comma == std::string_view::npos) break;
    s = Trim(s.substr(comma + 1));
  }
  return true;
}

// A double-quoted text starting at s[pos], with \\ and \" as escapes; pos ends behind the quote.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& out) {
  // Steps over the opening quote without checking it, so the caller must have seen it at s[pos]. A
  // backslash before anything but a backslash or a quote stands for itself: "a\nb" gives the four
  // characters a, \, n and b.
  ++pos;
  while (pos < s.size()) {
    char c = s[pos];
    if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
      out += s[pos + 1];
      pos += 2;
      continue;
    }
    ++pos;
    if (c == '"') return true;
    out += c;
  }
  return false;
}

// The counterpart of ParseQuoted. Line breaks are not escaped, so the text must hold none; for
// value data StringDataAsText sees to that.
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// Low byte first, whatever the machine's own byte order. An odd byte at the end is dropped: 41 00
// 42 gives the single unit 0041. Callers that must keep every byte check the size first.
std::u16string Units(const std::vector<uint8_t>& data) {
  std::u16string units;
  units.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  return units;
}

std::vector<uint8_t> Bytes(std::u16string_view units) {
  std::vector<uint8_t> data;
  data.reserve(units.size() * 2);
  for (char16_t u : units) {
    data.push_back(static_cast<uint8_t>(u & 0xFF));
    data.push_back(static_cast<uint8_t>(u >> 8));
  }
  return data;
}

// The quoted-text form is used only when it gives back exactly the same data.
bool StringDataAsText(const std::vector<uint8_t>& data, std::string& text) {
  // The shortest string data is the terminating zero alone, two bytes. An odd size is refused
  // because Units would lose the last byte.
  if (data.size() < 2 || data.size() % 2) return false;
  std::u16string units = Units(data);
  if (units.back() != 0) return false;
  units.pop_back();
  if (units.find(u'\0') != std::u16string::npos) return false;
  text = Utf16ToUtf8(units);
  // A line break would split the value line in the file. The conversion back catches units that do
  // not survive the way through UTF-8; such data is then written as hexadecimal bytes.
  return !HasLineBreakOrZero(text) && Utf8ToUtf16(text) == units;
}

void AppendValueLine(std::string& out, const TRegValue& v, const char* eol) {
  const size_t start = out.size();
  if (v.Name.empty())
    out += '@';
  else
    AppendQuoted(out, v.Name);
  out += '=';
  std::string text;
  // The short forms are taken only for data of the expected shape. A REG_DWORD of 3 bytes is
  // written as "hex(4):" and a REG_SZ without its terminating zero as "hex(1):", so kind and bytes
  // come back unchanged.
  if (v.Kind == REG_SZ && StringDataAsText(v.Data, text)) {
    AppendQuoted(out, text);
  } else if (v.Kind == REG_DWORD && v.Data.size() == 4) {
    char buf[16];
    // The data is little-endian, so the bytes 01 00 00 00 print as "dword:00000001". The top byte
    // is widened to unsigned first, as shifting it by 24 in a signed int could reach the sign bit.
    std::snprintf(buf, sizeof buf, "dword:%08x",
                  static_cast<unsigned>(v.Data[0] | v.Data[1] << 8 | v.Data[2] << 16 | static_cast<uint32_t>(v.Data[3]) << 24));
    out += buf;
  } else {
    char buf[24];
    if (v.Kind == REG_BINARY)
      out += "hex:";
    else {
      std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.Kind));
      out += buf;
    }
    // Long data is wrapped as the registry editor does: "\" at the end, the next line indented.
    size_t column = out.size() - start;
    for (size_t i = 0; i < v.Data.size(); ++i) {
      bool last = i + 1 == v.Data.size();
      // A byte takes 3 columns with its comma, the last one 2, and the name counts towards the
      // first line. After `"a"=hex:` (8 columns) 23 bytes fit, up to column 77; a continuation
      // line starts at column 2 and takes 25 bytes.
      if (column + (last ? 2 : 3) > 78) {
        out += "\\";
        out += eol;
        out += "  ";
        column = 2;
      }
      std::snprintf(buf, sizeof buf, last ? "%02x" : "%02x,", v.Data[i]);
      out += buf;
      column += last ? 2 : 3;
    }
  }
  out += eol;
}

void AppendKeyBlock(std::string& out, std::string_view path, const TKeyNode& node, const char* eol) {
  out += '[';
  out += path;
  out += ']';
  out += eol;
  for (const auto& v : node.Values) AppendValueLine(out, v, eol);
  out += eol;
}

// Visits every key below `top` in the export's order (each key, then its subkeys by name), with
// its depth below `top` (from 1). Walks with its own stack, not the call stack.
template <class Visit>
void WalkKeys(const TKeyNode& top, Visit visit) {
  using TIterator = decltype(top.SubKeys.begin());
  std::vector<std::pair<const TKeyNode*, TIterator>> stack{{&top, top.SubKeys.begin()}};
  while (!stack.empty()) {
    // Both names refer into the top stack entry and are dangling once the stack shrinks or grows.
    // That is why `next` is advanced before the emplace_back below; `key` stays valid, as it
    // refers to the node and not to the stack.
    auto& [parent, next] = stack.back();
    if (next == parent->SubKeys.end()) {
      stack.pop_back();
      continue;
    }
    const TKeyNode& key = *next->second;
    ++next;
    // Before the push the stack holds one entry per ancestor, so the direct subkeys of `top` get
    // depth 1. The visitor must not add or remove keys, since the iterators on the stack are still
    // in use.
    visit(key, stack.size());
    stack.emplace_back(&key, key.SubKeys.begin());
  }
}

// The full paths of the keys that WalkKeys visits, from the path of the top key.
class TPathTracker {
 public:
  // FEnds reads FPath, which works because FPath is declared, and so initialised, first.
  explicit TPathTracker(std::string_view top) : FPath(top), FEnds{FPath.size()} {}
  const std::string& Enter(const TKeyNode& key, size_t depth) {
    // Cuts the path back to the parent before adding the name. From "R", entering a at depth 1 and
    // b at depth 2 gives "R\a\b"; entering c at depth 1 then cuts back to "R" and gives "R\c".
    // Calls must come in WalkKeys' order, without leaving out a key, and the returned reference
    // changes with the next call.
    FEnds.resize(depth);
    FPath.resize(FEnds.back());
    FPath += '\\';
    FPath += key.Name;
    FEnds.push_back(FPath.size());
    return FPath;
  }

 private:
  std::string FPath;
  std::vector<size_t> FEnds;  // where the path of each depth ends
};

void AppendTree(std::string& out, const std::string& path, const TKeyNode& node, const char* eol) {
  AppendKeyBlock(out, path, node, eol);
  TPathTracker paths(path);
  WalkKeys(node, [&](const TKeyNode& key, size_t depth) { AppendKeyBlock(out, paths.Enter(key, depth), key, eol); });
}

// A hive's nested key line "[depth\name]": the depth (1 to kMaxKeyDepth) and the one key name.
bool ParseNestedKeyLine(std::string_view inner, size_t& depth, std::string& name, std::string& reason) {
  size_t sep = inner.find('\\');
  depth = 0;
  for (char c : inner.substr(0, sep)) {
    // Testing the limit before each further digit stops a long row of digits long before the
    // number could overflow. A number that passes the limit with its last digit is caught by the
    // check behind the loop.
    if (c < '0' || c > '9' || depth > kMaxKeyDepth) {
      reason = "the depth of a nested key line is not a number from 1 to " + std::to_string(kMaxKeyDepth);
      return false;
    }
    depth = depth * 10 + static_cast<size_t>(c - '0');
  }
  if (sep == std::string_view::npos || sep == 0 || depth == 0 || depth > kMaxKeyDepth) {
    reason = "the depth of a nested key line is not a number from 1 to " + std::to_string(kMaxKeyDepth);
    return false;
  }
  std::string_view rest = inner.substr(sep + 1);
  std::vector<std::string> parts;
  if (!SplitKeyPath(rest, parts, reason)) return false;
  // SplitKeyPath returns no parts for an empty name, so "[5\]" is refused here just as "[5\a\b]"
  // is.
  if (parts.size() != 1) {
    reason = "a nested key line names exactly one key";
    return false;
  }
  name = std::move(parts.front());
  return true;
}

bool DecodeText(std::string_view bytes, std::string& text, std::string& reason) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    if (bytes.size() % 2) {
      reason = "the UTF-16 text ends in the middle of a character";
      return false;
    }
    text = Utf16BytesToUtf8(bytes.substr(2), false);
    return true;
  }
  // Without the FF FE mark the text must be valid UTF-8; its own optional mark is dropped so that
  // the header comparison sees the first letter. Big-endian UTF-16 with its mark is refused, since
  // the byte FE never occurs in UTF-8.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (!IsValidUtf8(bytes)) {
    reason = "the text is neither UTF-16 with a byte-order mark nor UTF-8";
    return false;
  }
  text = std::string(bytes);
  return true;
}

// The data after "name=": sets the op's kind and value. `lines` and `index` let hexadecimal data
// continue on the following lines.
bool ParseValueData(std::string_view data, const std::vector<std::string_view>& lines, size_t& index, TRegOp& op,
                    std::string& reason) {
  data = Trim(data);
  if (data == "-") {
    op.Kind = TRegOp::DeleteValue;
    return true;
  }
  op.Kind = TRegOp::SetValue;
  if (!data.empty() && data.front() == '"') {
    size_t pos = 0;
    std::string text;
    if (!ParseQuoted(data, pos, text)) {
      reason = "the text has no closing quote";
      return false;
    }
    if (!Trim(data.substr(pos)).empty()) {
      reason = "unexpected text after the closing quote";
      return false;
    }
    op.Value.Kind = REG_SZ;
    op.Value.Data = EncodeStringData(text);
    return true;
  }
  if (data.size() >= 6 && AsciiSameText(data.substr(0, 6), "dword:")) {
    uint32_t v;
    if (!ParseHex32(Trim(data.substr(6)), v)) {
      reason = "a 32-bit number needs 1 to 8 hexadecimal digits";
      return false;
    }
    op.Value.Kind = REG_DWORD;
    // Stored low byte first, the order AppendValueLine expects: "dword:1" becomes 01 00 00 00.
    op.Value.Data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 24)};
    return true;
  }
  if (data.size() >= 3 && AsciiSameText(data.substr(0, 3), "hex")) {
    std::string_view rest = data.substr(3);
    uint32_t kind = REG_BINARY;
    if (!rest.empty() && rest.front() == '(') {
      size_t close = rest.find(')');
      // The kind is itself hexadecimal: "hex(b):" means 11, REG_QWORD. Empty brackets fail in
      // ParseHex32.
      if (close == std::string_view::npos || !ParseHex32(rest.substr(1, close - 1), kind)) {
        reason = "the value kind in \"hex(...)\" is not a hexadecimal number";
        return false;
      }
      rest = rest.substr(close + 1);
    }
    if (rest.empty() || rest.front() != ':') {
      reason = "\":\" expected after \"hex\"";
      return false;
    }
    // Copied because the data may be joined from several lines, while the views in `lines` each
    // cover one. A line that ends in "\" loses it and takes on the next line without its indent:
    // "01,\" followed by "  02" becomes "01,02". `index` is the caller's and ends on the last line
    // used, so its loop goes on behind the value.
    std::string bytes(rest.substr(1));
    for (;;) {
      std::string_view t = TrimRight(bytes);
      if (t.empty() || t.back() != '\\') break;
      bytes.resize(t.size() - 1);
      if (++index >= lines.size()) {
        reason = "the value continues past the end of the file";
        return false;
      }
      bytes += TrimLeft(lines[index]);
    }
    op.Value.Kind = kind;
    if (!ParseHexBytes(bytes, op.Value.Data)) {
      reason = "the data is not a list of two-digit hexadecimal bytes";
      return false;
    }
    return true;
  }
  reason = "unknown value data (expected \"text\", dword:, hex: or hex(n):)";
  return false;
}

}  // namespace

bool TextLess::operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }

namespace {

// Whether the stored value has the name, as SameText compares names; `asciiName` tells whether the
// name is plain ASCII. Two ASCII names compare as SameText compares them, without looking at their
// characters again.
bool HasName(const TRegValue& value, std::string_view name, bool asciiName) {
  // The shortcut needs both names to be ASCII; a single other character sends the pair to
  // SameText. It relies on AsciiName matching the stored name, so whoever adds a value must set
  // the flag from that name.
  if (asciiName && value.AsciiName) return AsciiSameText(value.Name, name);
  return SameText(value.Name, name);
}

}  // namespace

// The pointer leads into Values, so adding or removing a value can leave it dangling.
const TRegValue* TKeyNode::FindValue(std::string_view name) const {
  const bool ascii = IsAscii(name);
  for (const auto& v : Values)
    if (HasName(v, name, ascii)) return &v;
  return nullptr;
}

// Returns whether anything changed, so writing the same kind and data again gives false. A
// replaced value keeps its place and the spelling of its name: setting "foo" where "Foo" exists
// leaves "Foo".
bool TKeyNode::SetValue(std::string_view name, uint32_t kind, std::vector<uint8_t> data) {
  const bool ascii = IsAscii(name);
  for (auto& v : Values) {
    if (!HasName(v, name, ascii)) continue;
    if (v.Kind == kind && v.Data == data) return false;
    v.Kind = kind;
    v.Data = std::move(data);
    return true;
  }
  Values.push_back(TRegValue{std::string(name), kind, std::move(data), ascii});
  return true;
}

bool TKeyNode::RemoveValue(std::string_view name) {
  const bool ascii = IsAscii(name);
  for (auto it = Values.begin(); it != Values.end(); ++it) {
    if (HasName(*it, name, ascii)) {
      Values.erase(it);
      return true;
    }
  }
  return false;
}

TKeyNode* TKeyNode::FindSubKey(std::string_view name) const {
  auto it = SubKeys.find(name);
  return it == SubKeys.end() ? nullptr : it->second.get();
}

TKeyNode* FindKey(TKeyNode& root, const std::vector<std::string>& parts) {
  TKeyNode* node = &root;
  for (const auto& part : parts) {
    node = node->FindSubKey(part);
    if (!node) return nullptr;
  }
  return node;
}

// The flag is true when at least one key on the path was missing, not just the last one. Existing
// keys keep their spelling, and an empty path gives the root and false.
std::pair<TKeyNode*, bool> EnsureKey(TKeyNode& root, const std::vector<std::string>& parts) {
  TKeyNode* node = &root;
  bool created = false;
  for (const auto& part : parts) {
    TKeyNode* sub = node->FindSubKey(part);
    if (!sub) {
      auto fresh = std::make_unique<TKeyNode>();
      fresh->Name = part;
      // Taken before the move into the map, which leaves `fresh` empty. The map owns the node from
      // then on.
      sub = fresh.get();
      node->SubKeys.emplace(part, std::move(fresh));
      created = true;
    }
    node = sub;
  }
  return {node, created};
}

bool RemoveKey(TKeyNode& root, const std::vector<std::string>& parts) {
  // The root has no parent to be erased from, and `parts.end() - 1` below needs at least one part.
  // Erasing the entry destroys the node with all its subkeys.
  if (parts.empty()) return false;
  TKeyNode* parent = FindKey(root, std::vector<std::string>(parts.begin(), parts.end() - 1));
  if (!parent) return false;
  auto it = parent->SubKeys.find(parts.back());
  if (it == parent->SubKeys.end()) return false;
  parent->SubKeys.erase(it);
  return true;
}

const char* RootKeyName(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

bool RootKeyFromName(std::string_view name, HKEY& root) {
  if (AsciiSameText(name, "HKEY_CURRENT_USER") || AsciiSameText(name, "HKCU")) {
    root = HKEY_CURRENT_USER;
    return true;
  }
  if (AsciiSameText(name, "HKEY_LOCAL_MACHINE") || AsciiSameText(name, "HKLM")) {
    root = HKEY_LOCAL_MACHINE;
    return true;
  }
  return false;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts, std::string& reason) {
  parts.clear();
  // An empty path means the root and gives no parts; in the loop it would count as one empty name.
  // A leading or trailing "\" does make an empty name and fails, so callers strip it first. After
  // a failure `parts` may hold the names before the bad one.
  if (path.empty()) return true;
  if (!IsValidUtf8(path)) {
    reason = "the key name is not UTF-8";
    return false;
  }
  for (;;) {
    size_t sep = path.find('\\');
    std::string_view part = path.substr(0, sep);
    if (part.empty()) {
      reason = "a key name is empty";
      return false;
    }
    if (HasLineBreakOrZero(part)) {
      reason = "a key name holds a line break or a zero character";
      return false;
    }
    parts.emplace_back(part);
    if (sep == std::string_view::npos) return true;
    path.remove_prefix(sep + 1);
  }
}

bool SplitFullKeyPath(std::string_view fullPath, HKEY& root, std::vector<std::string>& parts, std::string& reason) {
  if (!fullPath.empty() && fullPath.back() == '\\') fullPath.remove_suffix(1);
  size_t sep = fullPath.find('\\');
  if (!RootKeyFromName(fullPath.substr(0, sep), root)) {
    reason = "it does not start with HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE";
    return false;
  }
  // Without a separator only the root is named. The test is needed because npos + 1 wraps to 0,
  // which would pass the root's own name on as a key.
  return SplitKeyPath(sep == std::string_view::npos ? std::string_view() : fullPath.substr(sep + 1), parts, reason);
}

bool WithinKeyPathLimits(const std::vector<std::string>& parts, std::string& reason) {
  if (parts.size() > kMaxKeyDepth) {
    reason = "the key path is " + std::to_string(parts.size()) + " levels deep; a key may lie at most " +
             std::to_string(kMaxKeyDepth) + " levels deep";
    return false;
  }
  // Counts the separators between the names, so "a\bc" has 1 + 1 + 2 = 4 characters. The root's
  // name is not part of it, and the test for an empty path keeps the unsigned subtraction from
  // wrapping.
  size_t length = parts.empty() ? 0 : parts.size() - 1;
  for (const auto& part : parts) length += Utf8Length(part);
  if (length > kMaxKeyPathLength) {
    reason = "the key path is " + std::to_string(length) + " characters long; a key path may have at most " +
             std::to_string(kMaxKeyPathLength);
    return false;
  }
  return true;
}

std::string JoinKeyPath(const std::vector<std::string>& parts) {
  std::string path;
  for (const auto& part : parts) {
    if (!path.empty()) path += '\\';
    path += part;
  }
  return path;
}

// An empty name is valid: it is the value that the text format writes as "@".
bool IsValidValueName(std::string_view name, std::string& reason) {
  if (!IsValidUtf8(name)) {
    reason = "it is not UTF-8";
    return false;
  }
  if (HasLineBreakOrZero(name)) {
    reason = "it holds a line break or a zero character";
    return false;
  }
  return true;
}

std::vector<uint8_t> EncodeStringData(std::string_view text) {
  std::u16string units = Utf8ToUtf16(text);
  units.push_back(0);
  return Bytes(units);
}

// Reads up to the first zero, or to the end when there is none, so data stored without a
// terminator still gives its text.
std::string DecodeStringData(const std::vector<uint8_t>& data) {
  std::u16string units = Units(data);
  size_t zero = units.find(u'\0');
  if (zero != std::u16string::npos) units.resize(zero);
  return Utf16ToUtf8(units);
}

// Each item ends in a zero and one more closes the list: {"a", "b"} gives 5 units, 10 bytes, and
// an empty list just the closing zero.
std::vector<uint8_t> EncodeMultiStringData(const std::vector<std::string>& items) {
  std::u16string units;
  for (const auto& item : items) {
    units += Utf8ToUtf16(item);
    units.push_back(0);
  }
  units.push_back(0);
  return Bytes(units);
}

std::vector<std::string> DecodeMultiStringData(const std::vector<uint8_t>& data) {
  std::u16string units = Units(data);
  std::vector<std::string> items;
  // The list's closing zero, then the last item's own one.
  if (!units.empty() && units.back() == 0) units.pop_back();
  // Must stand between the two removals, as it tells an empty list from a list of one empty text.
  // The empty list is a single zero and is used up here; {""} is two zeros, so one is left and the
  // loop below yields one empty item.
  if (units.empty()) return items;
  if (units.back() == 0) units.pop_back();
  size_t start = 0;
  for (;;) {
    size_t zero = units.find(u'\0', start);
    // For the last item `zero` is npos; the length is then larger than what is left, and substr
    // cuts it to the end.
    items.push_back(Utf16ToUtf8(std::u16string_view(units).substr(start, zero - start)));
    if (zero == std::u16string::npos) break;
    start = zero + 1;
  }
  return items;
}

bool ParseRegFile(std::string_view bytes, std::vector<TRegOp>& ops, TTextError& error, bool nestedKeyLines) {
  ops.clear();
  std::string text;
  if (!DecodeText(bytes, text, error.Reason)) {
    error.Line = 0;
    return false;
  }
  // The lines are views into `text`, which therefore has to live until the loop ends. The
  // operations own copies of what they need.
  std::vector<std::string_view> lines = SplitTextLines(text);
  auto fail = [&](size_t index, std::string reason) {
    // Emptied on every error so that a caller cannot apply the part that was read before it.
    ops.clear();
    error.Line = static_cast<int>(index + 1);
    error.Reason = std::move(reason);
    return false;
  };
  if (lines.empty() || TrimRight(lines[0]) != kHeader)
    return fail(0, "the first line is not \"" + std::string(kHeader) + "\"");

  bool haveKey = false, keyDeleted = false;
  HKEY root = HKEY_CURRENT_USER;
  std::vector<std::string> path;
  for (size_t i = 1; i < lines.size(); ++i) {
    // ParseValueData moves `i` over continuation lines. The first line's index is kept so that the
    // operation and any error name the line where the value starts.
    const size_t lineIndex = i;
    std::string_view line = TrimLeft(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    std::string reason;
    if (line.front() == '[') {
      // The last "]" closes the line because a key name may hold one itself: "[HKCU\a]b]" names
      // the key "a]b".
      size_t close = line.rfind(']');
      if (close == std::string_view::npos) return fail(i, "a key line without \"]\"");
      if (!Trim(line.substr(close + 1)).empty()) return fail(i, "unexpected text after \"]\"");
      std::string_view inner = line.substr(1, close - 1);
      // A root's name never starts with a digit, so the first character tells the two forms apart.
      // Without `nestedKeyLines` such a line goes to SplitFullKeyPath and fails there.
      if (nestedKeyLines && !inner.empty() && inner.front() >= '0' && inner.front() <= '9') {
        size_t depth;
        std::string name;
        if (!ParseNestedKeyLine(inner, depth, name, reason)) return fail(i, reason);
        // `path` still holds the key line above. If that has 5 levels, "[6\x]" is its subkey and
        // "[5\y]" its sibling, but "[7\z]" skips a level and is refused. Below a deleted key there
        // is no parent to hang it on.
        if (!haveKey || keyDeleted || depth > path.size() + 1)
          return fail(i, "a nested key line of depth " + std::to_string(depth) + " without its parent key above it");
        path.resize(depth - 1);
        path.push_back(std::move(name));
        keyDeleted = false;
      } else {
        keyDeleted = !inner.empty() && inner.front() == '-';
        if (keyDeleted) inner.remove_prefix(1);
        if (!SplitFullKeyPath(inner, root, path, reason))
          return fail(i, "invalid key \"" + std::string(inner) + "\": " + reason);
        if (keyDeleted && path.empty()) return fail(i, "the root of a hive cannot be deleted");
      }
      if (!WithinKeyPathLimits(path, reason)) return fail(i, "the key cannot be stored: " + reason);
      haveKey = true;
      TRegOp op;
      op.Kind = keyDeleted ? TRegOp::DeleteKey : TRegOp::CreateKey;
      op.Root = root;
      op.Path = path;
      op.Line = static_cast<int>(lineIndex + 1);
      // Added even when no value lines follow, so that keys without values are created too.
      ops.push_back(std::move(op));
      continue;
    }
    if (line.front() != '"' && line.front() != '@') return fail(i, "expected a \"[key]\" line or a value line");
    if (!haveKey) return fail(i, "a value line before the first key line");
    if (keyDeleted) return fail(i, "a value line under a deleted key");
    TRegOp op;
    op.Root = root;
    op.Path = path;
    op.Line = static_cast<int>(lineIndex + 1);
    // Skips the "@" and leaves the name empty; a name written as "" leads to the same value.
    size_t pos = 1;
    if (line.front() == '"') {
      pos = 0;
      if (!ParseQuoted(line, pos, op.Value.Name)) return fail(i, "the value name has no closing quote");
      if (!IsValidValueName(op.Value.Name, reason)) return fail(i, "invalid value name: " + reason);
    }
    std::string_view rest = TrimLeft(line.substr(pos));
    if (rest.empty() || rest.front() != '=') return fail(i, "\"=\" expected after the value name");
    if (!ParseValueData(rest.substr(1), lines, i, op, reason)) return fail(lineIndex, reason);
    ops.push_back(std::move(op));
  }
  return true;
}

bool ApplyOp(TKeyNode& tree, const TRegOp& op) {
  switch (op.Kind) {
    case TRegOp::CreateKey: return EnsureKey(tree, op.Path).second;
    case TRegOp::DeleteKey: return RemoveKey(tree, op.Path);
    case TRegOp::SetValue: {
      auto [node, created] = EnsureKey(tree, op.Path);
      // SetValue stands first on purpose: with `created` in front, the short circuit would skip
      // the write in every newly created key.
      return node->SetValue(op.Value.Name, op.Value.Kind, op.Value.Data) || created;
    }
    case TRegOp::DeleteValue: {
      // Looks the key up without creating it, so deleting a value under a missing key changes
      // nothing.
      TKeyNode* node = FindKey(tree, op.Path);
      return node && node->RemoveValue(op.Value.Name);
    }
  }
  return false;
}

bool LoadHive(std::string_view bytes, HKEY root, TKeyNode& tree, TTextError& error) {
  std::vector<TRegOp> ops;
  if (!ParseRegFile(bytes, ops, error, true)) return false;
  for (const auto& op : ops) {
    if (op.Root != root) {
      error.Line = op.Line;
      error.Reason = std::string("a key of ") + RootKeyName(op.Root) + " in the hive of " + RootKeyName(root);
      return false;
    }
    // Applied straight to the caller's tree, on top of what it holds. When a later operation
    // belongs to the other root, the earlier ones stay in, so the tree must be dropped after a
    // false result. A key that appears twice is merged and its last value of a name wins.
    ApplyOp(tree, op);
  }
  return true;
}

std::string FormatHive(const TKeyNode& tree, std::string_view rootName) {
  std::string out(kHeader);
  out += "\n\n";
  // The root needs no line of its own unless it has values, since the tree to be loaded starts
  // with it.
  if (!tree.Values.empty()) AppendKeyBlock(out, rootName, tree, "\n");
  TPathTracker paths(rootName);
  WalkKeys(tree, [&](const TKeyNode& key, size_t depth) {
    // Called for nested keys as well, although they do not use the path, because the tracker must
    // see every key to stay in step with the walk.
    const std::string& path = paths.Enter(key, depth);
    if (depth <= kHiveFullPathDepth) {
      AppendKeyBlock(out, path, key, "\n");
      return;
    }
    // Full paths would repeat all the ancestors on each line of a deep tree. The short line is
    // enough because the walk writes a parent before its subkeys, so ParseRegFile still has the
    // parent's path when it gets here.
    std::string nested = std::to_string(depth) + "\\" + key.Name;
    AppendKeyBlock(out, nested, key, "\n");
  });
  return out;
}

// The top key's block is written even when it has no values. The result is still UTF-8;
// EncodeUtf16File makes the file's bytes from it.
std::string FormatExport(const TKeyNode& node, const std::string& fullPath) {
  std::string out(kHeader);
  out += "\r\n\r\n";
  AppendTree(out, fullPath, node, "\r\n");
  return out;
}

// The mark has to come first, as DecodeText takes any text without it for UTF-8.
std::string EncodeUtf16File(std::string_view utf8) { return std::string("\xFF\xFE", 2) + Utf8ToUtf16Bytes(utf8, false); }

}  // namespace registry_text
