// The process-wide glyph cache of the smooth text renderer: up to 1000 symbol sets, one per font,
// each holding the grey-level coverage of the characters drawn with that font so far. A glyph is
// rendered once, supersampled on a scratch bitmap and reduced to its cell; every later measure or
// draw copies the cached coverage.
//
// Sets are sparse: a set maps a code point to its glyph, so nothing is held for characters never
// drawn, and a character outside the Basic Multilingual Plane is one glyph. When the slots are full,
// or the cached glyphs hold more than 1,000,000 pixels, adding a set evicts one, round-robin over
// the slots (not by age of use).
//
// Main thread only; the cache is unprotected.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gui/Graphics.h"

// One rendered character of a font.
struct TSmoothGlyph {
  // Height rows of Width bytes, top row first; 255 is background, 0 full ink.
  std::vector<uint8_t> Coverage;
  int32_t Height = -1;
  int32_t Width = -1;
  // How far the pen moves after the character.
  int32_t Advance = 0;
};

// The glyphs of one font.
class TSmoothSymbolSet {
 public:
  // Copies the font's name, its height when that is positive and otherwise its size, colour, pitch,
  // pixels per inch and style.
  explicit TSmoothSymbolSet(const gui::TFont& font);
  const gui::TFont& Font() const { return FFont; }
  // The glyph of a code point; nil when it is not rendered yet.
  const TSmoothGlyph* Find(char32_t codePoint) const;
  // Stores a rendered glyph (replacing one of the same code point).
  const TSmoothGlyph& Store(char32_t codePoint, TSmoothGlyph glyph);
  std::size_t GlyphCount() const { return FGlyphs.size(); }
  // Width * height summed over the rendered glyphs.
  std::size_t PixelCount() const { return FPixels; }

 private:
  gui::TFont FFont;
  std::unordered_map<char32_t, TSmoothGlyph> FGlyphs;
  std::size_t FPixels = 0;
};

// The identity of fonts in the cache: equal heights when the first font's height is positive,
// otherwise equal sizes; then equal names (with case), pitch, pixels per inch and style. The colour
// is not part of it.
bool SameCacheFont(const gui::TFont& a, const gui::TFont& b);

// The supersampling factor of a glyph whose cell is that many pixels high: 16 below 51, 8 below
// 101, else 4.
int SmoothSupersamplingFactor(int cellHeight);

class TSmoothGlyphCache {
 public:
  static constexpr int kSlotCount = 1000;
  static constexpr std::size_t kEvictionPixelCount = 1000000;

  // What rendering has done so far, for tests and diagnostics (Clear keeps it).
  struct TRenderStats {
    int64_t Count = 0;       // glyphs rendered since the program started
    int LastFactor = 0;      // the supersampling factor of the last one
    int LastCellHeight = 0;  // and its cell height
  };

  // The one cache of the process (it lives as long as the program).
  static TSmoothGlyphCache& Instance();
  TSmoothGlyphCache();
  ~TSmoothGlyphCache();
  TSmoothGlyphCache(const TSmoothGlyphCache&) = delete;
  TSmoothGlyphCache& operator=(const TSmoothGlyphCache&) = delete;

  bool HasSymbolSet(const gui::TFont& font) const { return FindSymbolSet(font) != 0; }
  // The first slot (counting from 1) whose set has the font's identity; 0 for none.
  int FindSymbolSet(const gui::TFont& font) const;
  // Puts a new set for the font into a slot and answers it: the first empty slot, unless the scan
  // evicts on the way (when all slots are taken, or when the cached pixels exceed the threshold and
  // no set was evicted yet or the slot reached follows the last evicted one).
  int AddSymbolSet(const gui::TFont& font);
  // The set of the font, added when none matches.
  TSmoothSymbolSet& SymbolSet(const gui::TFont& font);
  // The set in a slot (1 to 1000); nil for an empty slot or a number out of range.
  TSmoothSymbolSet* SetInSlot(int slot) const;
  int SetCount() const;
  // The glyph of a code point in a set of this cache, rendered on first use.
  const TSmoothGlyph& Glyph(TSmoothSymbolSet& set, char32_t codePoint);
  // Width * height over all rendered glyphs of all sets.
  std::size_t CachedPixelCount() const { return FPixels; }
  // The slot evicted last (0 before the first eviction).
  int EvictionPosition() const { return FEvictPos; }
  const TRenderStats& RenderStats() const { return FStats; }
  // Frees every set and the scratch bitmaps; the eviction position goes back to 0.
  void Clear();

 private:
  struct TScratch;
  int EvictSymbolSet();
  TSmoothGlyph RenderGlyph(const gui::TFont& font, char32_t codePoint);

  std::array<std::unique_ptr<TSmoothSymbolSet>, kSlotCount> FSlots;  // slot n at index n - 1
  int FEvictPos = 0;
  int FLastFound = 0;  // the slot the last lookup answered, tried first
  std::size_t FPixels = 0;
  TRenderStats FStats;
  std::unique_ptr<TScratch> FScratch;
};
