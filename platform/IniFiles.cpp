/*
 * Holds an INI file as UTF-8 lines in FLines and answers reads by parsing those lines again on
 * each lookup. FSections is an index derived from FLines: it stores line numbers, so each change
 * of the lines has to end with Reindex before the next lookup. Loading goes through Decode, which
 * also notes the encoding and line-end style; writes edit the lines in memory, and UpdateFile
 * encodes them back in that form. The open hook is shared by all objects and guarded by a mutex,
 * while an object itself has no lock.
 */
#include "platform/IniFiles.h"

#include <mutex>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "platform/AtomicFile.h"
#include "platform/CodePages.h"
#include "platform/FileText.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The length test keeps a lone quote from counting as a pair, and both ends must be the same
// character: "a' is not enclosed.
bool EnclosedInQuotes(std::string_view s) { return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back(); }

enum class TLineKind { Other, Section, Entry };

// Name and Value are views into the parsed line, so they hold only while that line exists
// unchanged. Callers that keep them copy them into a TEntry or TSection.
struct TParsedLine {
  TLineKind Kind = TLineKind::Other;
  std::string_view Name;   // section or value name
  std::string_view Value;  // trimmed, quotes removed
};

// Blank lines, comments and lines without "=" come back as Other, which lookups skip and rewriting
// preserves. The first "=" splits an entry, so "a = b=c" has the name "a" and the value "b=c".
TParsedLine ParseLine(std::string_view line) {
  TParsedLine p;
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    p.Kind = TLineKind::Section;
    // In "[Main] x" the bracket is at 5, so 4 characters from index 1 give "Main" and the rest is
    // ignored. Without a "]" the name runs to the end of the line.
    p.Name = Trim(t.substr(1, t.find(']') == std::string_view::npos ? std::string_view::npos : t.find(']') - 1));
    return p;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.Kind = TLineKind::Entry;
  p.Name = Trim(t.substr(0, eq));
  p.Value = Trim(t.substr(eq + 1));
  // Trimming came first, so blanks inside the quotes survive. One pair goes: ""x"" becomes "x"
  // with its inner quotes, which WriteString relies on.
  if (EnclosedInQuotes(p.Value)) p.Value = p.Value.substr(1, p.Value.size() - 2);
  return p;
}

}  // namespace

namespace {

std::mutex gOpenHookLock;
TIniFileOpenHook gOpenHook;

// Copies the hook under the lock but calls it after the lock is released, so a hook may open
// another TIniFile or replace itself without a deadlock.
void ReportOpen(const std::string& fileName) {
  TIniFileOpenHook hook;
  {
    std::lock_guard<std::mutex> guard(gOpenHookLock);
    if (!gOpenHook) return;
    hook = gOpenHook;
  }
  hook(fileName);
}

}  // namespace

// A thread that has already copied the former hook in ReportOpen may still call it after this
// returns.
void SetIniFileOpenHook(TIniFileOpenHook hook) {
  std::lock_guard<std::mutex> guard(gOpenHookLock);
  gOpenHook = std::move(hook);
}

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {
  ReportOpen(FFileName);
  std::string bytes, error;
  bool missing = false;
  if (!ReadWholeFile(FFileName, bytes, error, &missing)) {
    if (!missing) throw EIniFileException("Cannot read INI file: " + error);
    bytes.clear();
  }
  Decode(bytes);
  Reindex();
}

// Byte-order marks are tested before UTF-8 validity, and the mark is cut from the text because
// UpdateFile puts it back. Plain ASCII passes as UTF-8, so Ansi is left for bytes that are not
// valid UTF-8.
void TIniFile::Decode(const std::string& bytes) {
  std::string text;
  std::string_view b = bytes;
  if (b.substr(0, 3) == "\xEF\xBB\xBF") {
    FEncoding = TEncoding::Utf8Bom;
    text = b.substr(3);
  } else if (b.substr(0, 2) == "\xFF\xFE") {
    FEncoding = TEncoding::Utf16LE;
    text = Utf16BytesToUtf8(b.substr(2), false);
  } else if (b.substr(0, 2) == "\xFE\xFF") {
    FEncoding = TEncoding::Utf16BE;
    text = Utf16BytesToUtf8(b.substr(2), true);
  } else if (IsValidUtf8(b)) {
    FEncoding = TEncoding::Utf8;
    text = bytes;
  } else {
    FEncoding = TEncoding::Ansi;
    text = AnsiToUtf8(b);
  }

  size_t nl = text.find('\n');
  // The first line break decides for the whole file: with mixed line ends, lines are rewritten in
  // that one style, apart from the CR case in UpdateFile.
  FLineEnd = (nl != std::string::npos && nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
  // Empty text counts as ending in a line break, so a new file gets one after its last line.
  FFinalLineEnd = text.empty() || text.back() == '\n';
  FLines.clear();
  for (std::string_view line : SplitTextLines(text)) FLines.emplace_back(line);
}

// Each section provisionally ends at the end of the file until the next header cuts it short. For
// the lines "[A]", "x=1", "[B]" the result is A with Header 0 and End 2, and B with Header 2 and
// End 3. Lines before the first header belong to no section.
void TIniFile::Reindex() {
  FSections.clear();
  for (size_t i = 0; i < FLines.size(); ++i) {
    TParsedLine p = ParseLine(FLines[i]);
    if (p.Kind != TLineKind::Section) continue;
    if (!FSections.empty()) FSections.back().End = i;
    bool first = true;
    for (const auto& s : FSections)
      if (SameText(s.Name, p.Name)) first = false;
    // Repeated sections are indexed too, with First false: they bound the section before them, and
    // EraseSection has to find them.
    FSections.push_back(TSection{std::string(p.Name), i, FLines.size(), first});
  }
}

// The pointer goes into FSections and is void after the next Reindex.
const TIniFile::TSection* TIniFile::FindSection(std::string_view section) const {
  for (const auto& s : FSections)
    if (s.First && SameText(s.Name, Trim(section))) return &s;
  return nullptr;
}

std::vector<TIniFile::TEntry> TIniFile::EntriesOf(const TSection& section) const {
  std::vector<TEntry> entries;
  for (size_t i = section.Header + 1; i < section.End; ++i) {
    TParsedLine p = ParseLine(FLines[i]);
    if (p.Kind == TLineKind::Entry) entries.push_back(TEntry{std::string(p.Name), std::string(p.Value), i});
  }
  return entries;
}

// The first entry of that name wins; found is left alone when there is none.
bool TIniFile::FindEntry(const TSection& section, std::string_view name, TEntry& found) const {
  name = Trim(name);
  for (size_t i = section.Header + 1; i < section.End; ++i) {
    TParsedLine p = ParseLine(FLines[i]);
    if (p.Kind == TLineKind::Entry && SameText(p.Name, name)) {
      found = TEntry{std::string(p.Name), std::string(p.Value), i};
      return true;
    }
  }
  return false;
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view name) const {
  const TSection* s = FindSection(section);
  TEntry e;
  return s && FindEntry(*s, name, e);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) const {
  const TSection* s = FindSection(section);
  TEntry e;
  // An entry that is present but empty yields "", not the default.
  return s && FindEntry(*s, name, e) ? e.Value : std::string(defaultValue);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view name, int32_t defaultValue) const {
  int32_t value = defaultValue;
  // The result of the conversion is ignored: value already holds the default, which must stay in
  // place when the text is no number.
  TryStrToInt(ReadString(section, name, ""), value);
  return value;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view name, double defaultValue) const {
  double value = defaultValue;
  TryStrToFloat(ReadString(section, name, ""), value);
  return value;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view name, bool defaultValue) const {
  return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& s : FSections)
    if (s.First) names.push_back(s.Name);
  return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> names;
  const TSection* s = FindSection(section);
  if (!s) return names;
  for (auto& e : EntriesOf(*s)) {
    bool seen = false;
    for (const auto& n : names) seen = seen || SameText(n, e.Name);
    if (!seen) names.push_back(std::move(e.Name));
  }
  return names;
}

// Refuses what ParseLine would read back differently: a "]" would cut the section name, a "="
// would split the value name, and a leading ";" or "[" would turn the entry into a comment or a
// header. Since fail throws, the later checks can rely on the earlier ones, as name.front() does
// on a name that is not empty.
void TIniFile::Validate(std::string_view section, std::string_view name, std::string_view value) const {
  auto fail = [&](const std::string& what) {
    throw EIniFileException("Cannot write [" + std::string(section) + "] " + std::string(name) + " to INI file '" +
                            FFileName + "': " + what);
  };
  auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  if (!IsValidUtf8(section) || !IsValidUtf8(name) || !IsValidUtf8(value)) fail("the text is not UTF-8");
  if (hasBreak(section) || hasBreak(name) || hasBreak(value)) fail("a line break cannot be stored");
  if (section.empty() || Trim(section) != section) fail("the section name is empty or starts or ends with a blank");
  if (section.find(']') != std::string_view::npos) fail("a section name cannot hold \"]\"");
  if (name.empty() || Trim(name) != name) fail("the value name is empty or starts or ends with a blank");
  if (name.find('=') != std::string_view::npos) fail("a value name cannot hold \"=\"");
  if (name.front() == '[' || name.front() == ';') fail("a value name cannot start with \"[\" or \";\"");
}

void TIniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  Validate(section, name, value);
  std::string stored(value);
  // A value of 'x' is stored as "'x'", and ParseLine then strips just the outer pair.
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || EnclosedInQuotes(value)))
    stored = "\"" + stored + "\"";

  const TSection* s = FindSection(section);
  TEntry e;
  if (!s) {
    // Sets the new section off with an empty line, unless the file is empty or already ends in a
    // blank one.
    if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.emplace_back();
    FLines.push_back("[" + std::string(section) + "]");
    FLines.push_back(std::string(name) + "=" + stored);
  } else if (FindEntry(*s, name, e)) {
    // Keeps the name as spelt in the file, but not the spacing: "Size = 1" becomes "Size=2".
    FLines[e.Line] = e.Name + "=" + stored;
  } else {
    std::vector<TEntry> entries = EntriesOf(*s);
    size_t at = entries.empty() ? s->Header + 1 : entries.back().Line + 1;
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), std::string(name) + "=" + stored);
  }
  Reindex();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view name, int32_t value) {
  WriteString(section, name, std::to_string(value));
}

void TIniFile::WriteFloat(std::string_view section, std::string_view name, double value) {
  WriteString(section, name, FloatToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view name, bool value) {
  WriteString(section, name, value ? "1" : "0");
}

void TIniFile::EraseSection(std::string_view section) {
  // Runs from the last section to the first, because erasing lines shifts only the indexes behind
  // them; those in FSections are stale until Reindex.
  for (size_t i = FSections.size(); i-- > 0;) {
    const TSection& s = FSections[i];
    if (SameText(s.Name, Trim(section)))
      FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(s.Header), FLines.begin() + static_cast<std::ptrdiff_t>(s.End));
  }
  Reindex();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view name) {
  const TSection* s = FindSection(section);
  if (!s) return;
  std::vector<TEntry> entries = EntriesOf(*s);
  for (size_t i = entries.size(); i-- > 0;)
    if (SameText(entries[i].Name, Trim(name))) FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(entries[i].Line));
  Reindex();
}

void TIniFile::UpdateFile() {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    text += FLines[i];
    // A line that ends in a CR keeps it only before a CR LF: a lone LF would make the pair one line end.
    if (i + 1 < FLines.size() || FFinalLineEnd) text += FLines[i].ends_with('\r') ? "\r\n" : FLineEnd;
  }
  std::string bytes;
  TEncoding encoding = FEncoding;
  switch (FEncoding) {
    case TEncoding::Utf8: bytes = text; break;
    case TEncoding::Utf8Bom: bytes = "\xEF\xBB\xBF" + text; break;
    case TEncoding::Utf16LE: bytes = "\xFF\xFE" + Utf8ToUtf16Bytes(text, false); break;
    case TEncoding::Utf16BE: bytes = "\xFE\xFF" + Utf8ToUtf16Bytes(text, true); break;
    case TEncoding::Ansi:
      bytes = Utf8ToAnsi(text);
      // Converting there and back shows a loss: a character that became "?" no longer equals the
      // original text.
      if (AnsiToUtf8(bytes) != text) {
        // Characters outside the code page would turn into "?": keep them as UTF-8 instead.
        bytes = text;
        encoding = TEncoding::Utf8;
      }
      break;
  }
  std::string error;
  if (!ReplaceFileAtomically(FFileName, bytes, 0644, error)) throw EIniFileException("Cannot write INI file: " + error);
  // Set after the write has succeeded, so a failed one leaves the object with its former encoding.
  FEncoding = encoding;
}
