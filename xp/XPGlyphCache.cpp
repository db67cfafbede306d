// The glyph cache of the smooth text renderer: slots, font identity, round-robin eviction and the
// supersampled rendering of one glyph.
#include "xp/XPGlyphCache.h"

#include <algorithm>

#include "base/RT_Text.h"
#include "xp/XPFastBMP.h"

using namespace gui;

// ---- Symbol sets --------------------------------------------------------------------------------

TSmoothSymbolSet::TSmoothSymbolSet(const TFont& font) {
  FFont.SetPixelsPerInch(font.PixelsPerInch());
  FFont.SetName(font.Name());
  // The same split as in SameCacheFont, so that the stored copy compares equal to the font it was
  // made from.
  if (font.Height() > 0) FFont.SetHeight(font.Height());
  else FFont.SetSize(font.Size());
  FFont.SetColor(font.Color());
  FFont.SetPitch(font.Pitch());
  FFont.SetStyle(font.Style());
}

const TSmoothGlyph* TSmoothSymbolSet::Find(char32_t codePoint) const {
  const auto it = FGlyphs.find(codePoint);
  return it == FGlyphs.end() ? nullptr : &it->second;
}

// Keeps FPixels equal to the sum over the map: a replaced glyph's area is taken off before the new
// one's is added. A slot just created by operator[] has the sizes -1 x -1 and takes nothing off.
// The returned reference survives later insertions, as unordered_map does not move its elements.
const TSmoothGlyph& TSmoothSymbolSet::Store(char32_t codePoint, TSmoothGlyph glyph) {
  auto pixels = [](const TSmoothGlyph& g) {
    return static_cast<std::size_t>(std::max(g.Width, 0)) * static_cast<std::size_t>(std::max(g.Height, 0));
  };
  TSmoothGlyph& slot = FGlyphs[codePoint];
  if (slot.Width >= 0 && slot.Height >= 0) FPixels -= pixels(slot);
  slot = std::move(glyph);
  FPixels += pixels(slot);
  return slot;
}

// The height of `a` alone picks the branch, so the order of the arguments matters; the cache
// passes the stored font first.
bool SameCacheFont(const TFont& a, const TFont& b) {
  if (a.Height() > 0) {
    if (a.Height() != b.Height()) return false;
  } else if (a.Size() != b.Size()) {
    return false;
  }
  return a.Name() == b.Name() && a.Pitch() == b.Pitch() && a.PixelsPerInch() == b.PixelsPerInch() &&
         a.Style() == b.Style();
}

// The steps bound the enlarged height: a cell of 50 becomes 800 rows at 16, one of 100 becomes 800
// at 8, and one of 200 becomes 800 at 4.
int SmoothSupersamplingFactor(int cellHeight) {
  if (cellHeight < 51) return 16;
  if (cellHeight < 101) return 8;
  return 4;
}

// ---- The cache ----------------------------------------------------------------------------------

// The bitmaps a glyph is rendered on: the canvas at the supersampled size and its copy read in
// place. Both only grow.
struct TSmoothGlyphCache::TScratch {
  TBitmap Canvas{1, 1, TPixelFormat::pf32bit};
  TFastBMP Pixels;
};

TSmoothGlyphCache& TSmoothGlyphCache::Instance() {
  static TSmoothGlyphCache* const cache = new TSmoothGlyphCache;  // lives as long as the program
  return *cache;
}

// Defined here because destroying FScratch needs the complete TScratch, which the header merely
// declares.
TSmoothGlyphCache::TSmoothGlyphCache() = default;
TSmoothGlyphCache::~TSmoothGlyphCache() = default;

int TSmoothGlyphCache::FindSymbolSet(const TFont& font) const {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const auto& set = FSlots[static_cast<std::size_t>(slot - 1)];
    if (set && SameCacheFont(set->Font(), font)) return slot;
  }
  return 0;
}

TSmoothSymbolSet* TSmoothGlyphCache::SetInSlot(int slot) const {
  if (slot < 1 || slot > kSlotCount) return nullptr;
  return FSlots[static_cast<std::size_t>(slot - 1)].get();
}

int TSmoothGlyphCache::SetCount() const {
  return static_cast<int>(std::count_if(FSlots.begin(), FSlots.end(), [](const auto& s) { return s != nullptr; }));
}

// Moves FEvictPos to the next taken slot, wrapping from 1000 to 1, and empties it. With no slot
// taken the loop would not end.
int TSmoothGlyphCache::EvictSymbolSet() {
  // Called only while at least one slot is taken.
  do {
    FEvictPos = FEvictPos >= kSlotCount ? 1 : FEvictPos + 1;
  } while (!FSlots[static_cast<std::size_t>(FEvictPos - 1)]);
  auto& set = FSlots[static_cast<std::size_t>(FEvictPos - 1)];
  // The set holds its own count, so this has to be read before the reset.
  FPixels -= set->PixelCount();
  set.reset();
  if (FLastFound == FEvictPos) FLastFound = 0;
  return FEvictPos;
}

// Evicts at most one set per call, so the pixel total may still be above the threshold afterwards.
// The threshold is checked here and not when glyphs are added, so a set in use can grow past it.
int TSmoothGlyphCache::AddSymbolSet(const TFont& font) {
  const bool overThreshold = FPixels > kEvictionPixelCount;
  int slot = 1;
  for (;; ++slot) {
    if (slot > kSlotCount) {
      slot = EvictSymbolSet();
      break;
    }
    if (!FSlots[static_cast<std::size_t>(slot - 1)]) break;
    // EvictSymbolSet advances to this very slot, since it is taken and directly follows FEvictPos.
    // With 1, 2 and 3 taken and FEvictPos 1, the scan passes slot 1 and replaces the set in slot
    // 2. An empty slot met earlier is used without evicting.
    if (overThreshold && (FEvictPos == 0 || slot == FEvictPos + 1)) {
      slot = EvictSymbolSet();
      break;
    }
  }
  FSlots[static_cast<std::size_t>(slot - 1)] = std::make_unique<TSmoothSymbolSet>(font);
  return slot;
}

// Tries the slot of the last lookup before scanning, which makes runs of text in one font cheap.
// The reference is good until the set is evicted, which a later call with another font can do, or
// until Clear.
TSmoothSymbolSet& TSmoothGlyphCache::SymbolSet(const TFont& font) {
  if (TSmoothSymbolSet* last = SetInSlot(FLastFound); last && SameCacheFont(last->Font(), font)) return *last;
  int slot = FindSymbolSet(font);
  if (!slot) slot = AddSymbolSet(font);
  FLastFound = slot;
  return *SetInSlot(slot);
}

// `set` must belong to this cache: the growth of its pixel count is added to FPixels, which
// eviction later takes off again.
const TSmoothGlyph& TSmoothGlyphCache::Glyph(TSmoothSymbolSet& set, char32_t codePoint) {
  if (const TSmoothGlyph* g = set.Find(codePoint)) return *g;
  TSmoothGlyph rendered = RenderGlyph(set.Font(), codePoint);
  const std::size_t before = set.PixelCount();
  const TSmoothGlyph& stored = set.Store(codePoint, std::move(rendered));
  FPixels += set.PixelCount() - before;
  return stored;
}

TSmoothGlyph TSmoothGlyphCache::RenderGlyph(const TFont& font, char32_t codePoint) {
  if (!FScratch) FScratch = std::make_unique<TScratch>();
  TBitmap& scratch = FScratch->Canvas;
  TCanvas& cv = scratch.Canvas();
  TFont& f = cv.Font();
  // Assigned afresh for each glyph, which also undoes the enlargement left by the previous one.
  f.Assign(&font);
  TTextMetric tm{};
  GetTextMetrics(cv.Handle(), tm);
  // The descent is added on top of the full text height: a height of 16 with a descent of 3 gives
  // a cell of 19 rows. These are the metrics of the unscaled font.
  const int cell = std::max(0, static_cast<int>(tm.tmHeight + tm.tmDescent));
  const int d = SmoothSupersamplingFactor(cell);
  ++FStats.Count;
  FStats.LastFactor = d;
  FStats.LastCellHeight = cell;

  // The font at d times its size, in black.
  f.SetColor(clBlack);
  // A font given by a positive height has no usable size to multiply, so its height is scaled
  // instead.
  if (f.Size() < 1) f.SetHeight(f.Height() * d);
  else f.SetSize(f.Size() * d);
  std::string ch;
  AppendUtf8(ch, codePoint);
  HDC dc = cv.Handle();
  const TSize extent = cv.TextExtent(ch);
  GetTextMetrics(dc, tm);
  int inkWidth = extent.cx + tm.tmOverhang;
  TABC abc;
  // The A and B widths reach to the right edge of the ink, which can lie beyond the advance. With
  // d = 16, A = 10, B = 150 and C = -20 the ink ends at 160 and the advance is 140, which round up
  // to a Width of 10 and an Advance of 9.
  if ((tm.tmPitchAndFamily & TMPF_TRUETYPE) && GetCharABCWidths(dc, codePoint, codePoint, &abc))
    inkWidth = abc.abcA + static_cast<int>(abc.abcB);
  inkWidth = std::max(inkWidth, static_cast<int>(extent.cx));

  TSmoothGlyph glyph;
  glyph.Width = std::max(0, (inkWidth + d - 1) / d);
  glyph.Height = cell;
  glyph.Advance = std::max(0, (static_cast<int>(extent.cx) + d - 1) / d);
  // Starts as pure background, so a glyph whose pixels cannot be read back is returned blank but
  // with its measures.
  glyph.Coverage.assign(static_cast<std::size_t>(glyph.Width) * static_cast<std::size_t>(glyph.Height), 255);
  if (glyph.Width == 0 || glyph.Height == 0) return glyph;

  // Black on white at d times the cell; an underline is made to reach the cell's right edge by a
  // blank drawn there first.
  const int w = d * glyph.Width, h = d * glyph.Height;
  if (scratch.Width() < w || scratch.Height() < h)
    scratch.SetSize(std::max(scratch.Width(), w), std::max(scratch.Height(), h));
  cv.Brush().SetStyle(TBrushStyle::bsSolid);
  cv.Brush().SetColor(clWhite);
  // Clears just the part used now; older ink may remain outside it, where the sampling below does
  // not look.
  cv.FillRect(Rect(0, 0, w, h));
  if (f.Style() & fsUnderline) cv.TextOut(w - cv.TextWidth(" ") / 2, 0, " ");
  cv.TextOut(0, 0, ch);

  TFastBMP& pixels = FScratch->Pixels;
  if (pixels.Width() < w || pixels.Height() < h)
    pixels.SetSize(std::max(pixels.Width(), w), std::max(pixels.Height(), h));
  if (!pixels.HasPixels()) return glyph;
  // Copied into the section so that the samples can be read through row pointers.
  BitBlt(pixels.DC(), 0, 0, w, h, cv.Handle(), 0, 0, SRCCOPY);

  // Each cell pixel is the mean of its d x d samples, per channel; its coverage the mean of the
  // three channels.
  const unsigned n = static_cast<unsigned>(d * d);
  for (int ty = 0; ty < glyph.Height; ++ty) {
    uint8_t* out = glyph.Coverage.data() + static_cast<std::size_t>(ty) * glyph.Width;
    for (int tx = 0; tx < glyph.Width; ++tx) {
      unsigned sum[3] = {0, 0, 0};
      for (int sy = ty * d; sy < (ty + 1) * d; ++sy) {
        const uint8_t* p = pixels.Row(sy) + static_cast<std::ptrdiff_t>(tx) * d * TFastBMP::kBytesPerPixel;
        for (int sx = 0; sx < d; ++sx, p += TFastBMP::kBytesPerPixel) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      // With d = 4, a pixel with 4 of its 16 samples black sums to 12 * 255 = 3060 per channel and
      // gives 191. All white gives exactly 255, all black 0.
      out[tx] = static_cast<uint8_t>((sum[0] / n + sum[1] / n + sum[2] / n) / 3);
    }
  }
  return glyph;
}

// Ends the life of all set and glyph references handed out before. The scratch bitmaps are made
// again by the next RenderGlyph.
void TSmoothGlyphCache::Clear() {
  for (auto& set : FSlots) set.reset();
  FEvictPos = 0;
  FLastFound = 0;
  FPixels = 0;
  FScratch.reset();
}
