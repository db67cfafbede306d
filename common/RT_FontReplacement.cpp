/*
 * Chooses the face that stands in for a logical font's face and remembers the choice. ReplaceFont
 * renames legacy faces, loads the cache on first use, looks up face and style, and asks the font
 * system only on a miss. All routines share one static cache: LoadCache fills it from the options
 * storage, where ParseCacheKey undoes what FontCacheKey builds, and SaveFontReplacementCache
 * writes it back, provided it was loaded before.
 */
#include "common/RT_FontReplacement.h"

#include <map>
#include <vector>

#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SystemInfo.h"
#include "platform/gui/FontSystem.h"

namespace {

// One decision: the replacement face for exactly one combination of style bits. Remember keeps at
// most one item per style under a face.
struct TCacheItem {
  std::string FontName;
  uint8_t FontStyle = 0;
};

// Orders faces without regard to case, so "tahoma" and "Tahoma" share one map entry.
struct TTextLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

struct TFontCache {
  bool Loaded = false;
  std::map<std::string, std::vector<TCacheItem>, TTextLess> Faces;
};

TFontCache& Cache() {
  static TFontCache cache;
  return cache;
}

// The words and their order belong to the stored key format: bits 5 give ", Bold, Underline". A
// changed word would no longer be recognised in keys saved earlier, and their style would be read
// wrongly.
constexpr struct {
  uint8_t Bit;
  const char* Word;
} kStyleWords[] = {
    {kFontStyleBold, "Bold"},
    {kFontStyleItalic, "Italic"},
    {kFontStyleUnderline, "Underline"},
    {kFontStyleStrikeOut, "StrikeOut"},
};

// The later decision for a face and style wins, also when two stored keys differ only in case or
// in the order of their style words.
void Remember(const std::string& face, uint8_t style, const std::string& replacement) {
  std::vector<TCacheItem>& items = Cache().Faces[face];
  for (TCacheItem& item : items)
    if (item.FontStyle == style) {
      item.FontName = replacement;
      return;
    }
  items.push_back({replacement, style});
}

// The answer points into the cache's vector, so it must not be kept across a Remember or a reset.
const TCacheItem* Lookup(const std::string& face, uint8_t style) {
  auto it = Cache().Faces.find(face);
  if (it == Cache().Faces.end()) return nullptr;
  for (const TCacheItem& item : it->second)
    if (item.FontStyle == style) return &item;
  return nullptr;
}

// Splits the key at its first ", " into face and style words (unknown words ignored).
void ParseCacheKey(const std::string& key, std::string& face, uint8_t& style) {
  style = 0;
  // "Tahoma, Bold, Italic" gives the face "Tahoma" and the style 1 | 2 = 3; a key without ", " is
  // all face, with style 0.
  const std::size_t split = key.find(", ");
  face = key.substr(0, split);
  if (split == std::string::npos) return;
  std::string rest = key.substr(split + 2);
  while (!rest.empty()) {
    const std::size_t next = rest.find(", ");
    const std::string word = rest.substr(0, next);
    for (const auto& s : kStyleWords)
      if (SameText(word, s.Word)) style |= s.Bit;
    if (next == std::string::npos) break;
    rest.erase(0, next + 2);
  }
}

ComPtr<IOptionsReader> ClientOptionsReader() {
  ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
  if (!manager) return {};
  ComPtr<IOptionsReader> reader;
  if (Failed(manager->GetOptionsReader("Client", "", reader.Put()))) return {};
  return reader;
}

void LoadCache() {
  TFontCache& cache = Cache();
  if (cache.Loaded) return;
  // Set before reading, so that a missing options manager or a failed read leaves an empty cache
  // and is not tried again for each font.
  cache.Loaded = true;
  ComPtr<IOptionsReader> reader = ClientOptionsReader();
  if (!reader) return;
  const std::string section = FontCacheSection();
  std::string names;
  if (Failed(reader->ReadSectionText(section, names))) return;
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find_first_of("\r\n", start);
    if (end == std::string::npos) end = names.size();
    const std::string key = names.substr(start, end - start);
    // Skips a whole run of line breaks, so an empty key can arise only when the text begins with
    // one.
    start = names.find_first_not_of("\r\n", end);
    if (start == std::string::npos) start = names.size();
    if (key.empty()) continue;
    std::string value;
    // A key without a value is passed over, as it would otherwise rename a font to an empty face.
    if (Failed(reader->ReadString(section, key, "", value)) || value.empty()) continue;
    std::string face;
    uint8_t style = 0;
    ParseCacheKey(key, face, style);
    if (!face.empty()) Remember(face, style, value);
  }
}

// Step 2: the three legacy faces.
bool RenameLegacyFace(std::string& face) {
  static constexpr struct {
    const char* From;
    const char* To;
  } kLegacy[] = {{"MS Sans Serif", "Microsoft Sans Serif"}, {"Courier", "Courier New"}, {"Helv", "Arial"}};
  for (const auto& l : kLegacy)
    if (SameText(face, l.From)) {
      face = l.To;
      return true;
    }
  return false;
}

bool ContainsFamily(const std::vector<std::string>& families, const std::string& face) {
  for (const std::string& f : families)
    if (SameText(f, face)) return true;
  return false;
}

}  // namespace

uint8_t FontStyleBits(const gui::TLogFont& font) {
  uint8_t bits = 0;
  if (font.lfWeight >= 700) bits |= kFontStyleBold;
  if (font.lfItalic) bits |= kFontStyleItalic;
  if (font.lfUnderline) bits |= kFontStyleUnderline;
  if (font.lfStrikeOut) bits |= kFontStyleStrikeOut;
  return bits;
}

std::string FontCacheKey(const std::string& face, uint8_t styleBits) {
  std::string key = face;
  for (const auto& s : kStyleWords)
    if (styleBits & s.Bit) key += std::string(", ") + s.Word;
  return key;
}

std::string FontCacheSection() { return "FontSubstitution\\" + std::to_string(GetSystemDefaultLCID()); }

bool ReplaceFont(gui::TLogFont& font) {
  gui::TFontSystem& system = gui::GetFontSystem();
  if (!system.HasScreen()) return false;
  const gui::BYTE defaultCharset = system.DefaultCharset();
  const uint8_t style = FontStyleBits(font);
  bool changed = RenameLegacyFace(font.lfFaceName);
  // Decisions are kept under the face as it stands after the legacy renames.
  const std::string face = font.lfFaceName;
  // Reached only with a screen; without one the cache stays unloaded and a later save writes
  // nothing.
  LoadCache();
  if (const TCacheItem* item = Lookup(face, style)) {
    if (changed || !SameText(item->FontName, font.lfFaceName)) {
      font.lfFaceName = item->FontName;
      changed = true;
    }
  } else {
    // A copy carries the default character set into the question, so the caller's record keeps its
    // own until the end of the routine.
    gui::TLogFont probe = font;
    probe.lfCharSet = defaultCharset;
    // This comparison is exact: a face reported in another case goes on to the substitution below,
    // where a substitute that differs only in case is not taken.
    if (system.ReportedFace(probe) == face) {
      Remember(face, style, face);
    } else {
      const std::string substitute = system.SubstitutedFace(font);
      // When the substitute fails one of these tests nothing is remembered, so the next call for
      // this face asks the system again.
      if (!substitute.empty() && !SameText(substitute, face) &&
          ContainsFamily(system.InstalledFamilies(defaultCharset), substitute)) {
        font.lfFaceName = substitute;
        changed = true;
        Remember(face, style, substitute);
      }
    }
  }
  // With an unchanged face, character set 1 stays as it is, while 204 on a system whose default is
  // 0 becomes 0 and counts as a change.
  if (changed || (font.lfCharSet != defaultCharset && font.lfCharSet != gui::DEFAULT_CHARSET)) {
    font.lfCharSet = defaultCharset;
    changed = true;
  }
  return changed;
}

void SaveFontReplacementCache() {
  TFontCache& cache = Cache();
  if (!cache.Loaded) return;
  ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
  if (!manager) return;
  ComPtr<IOptionsWriter> writer;
  if (Failed(manager->GetOptionsWriter("Client", writer.Put())) || !writer) return;
  const std::string section = FontCacheSection();
  // Each style of a face becomes a value of its own: "Tahoma" with style 3 is written under
  // "Tahoma, Bold, Italic".
  for (const auto& [face, items] : cache.Faces)
    for (const TCacheItem& item : items) writer->WriteString(section, FontCacheKey(face, item.FontStyle), item.FontName);
}

void ResetFontReplacementCache() {
  Cache().Faces.clear();
  // Without this the next ReplaceFont would take the emptied map for a loaded cache and not read
  // the storage again.
  Cache().Loaded = false;
}
