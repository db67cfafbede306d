// The smooth text renderer and its glyph cache.
#include <gtest/gtest.h>

#include <set>

#include "base/RT_Numbers.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPGlyphCache.h"
#include "xp/XPSmoothText.h"

using namespace gui;

namespace {

// A 32-bit bitmap filled with one colour; its canvas font is DejaVu Sans at a pixel height.
struct TSmoothTarget {
  TBitmap bitmap;
  explicit TSmoothTarget(int w, int h, TColor fill = clWhite, int fontHeight = -16) : bitmap(w, h, TPixelFormat::pf32bit) {
    Canvas().Brush().SetColor(fill);
    Canvas().FillRect(Rect(0, 0, w, h));
    Font().SetName("DejaVu Sans");
    Font().SetHeight(fontHeight);
    Font().SetColor(clBlack);
  }
  TCanvas& Canvas() { return bitmap.Canvas(); }
  TFont& Font() { return Canvas().Font(); }
  TColor At(int x, int y) { return static_cast<TColor>(GetPixel(Canvas().Handle(), x, y)); }
  std::vector<TColor> Pixels() {
    std::vector<TColor> out;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) out.push_back(At(x, y));
    return out;
  }
  // Draws with a copy of the canvas font.
  void Draw(const TRect& r, std::string_view text, TXPDrawCaptionFlags flags = {}, TColor color = clBlack,
            TEllipsisPosition ellipsis = TEllipsisPosition::epNone, TAlignment alignment = TAlignment::taLeftJustify,
            TTextLayout layout = TTextLayout::tlTop) {
    TFont font;
    font.Assign(&Font());
    TSmoothTextRenderer::SmoothTextOut(Canvas(), r, text, font, color, alignment, layout, flags, ellipsis, 100);
  }
  int Width(std::string_view text) { return TSmoothTextRenderer::SmoothTextWidth(Canvas(), text); }
  int Height(std::string_view text) { return TSmoothTextRenderer::SmoothTextHeight(Canvas(), text); }
};

TSmoothGlyphCache& Cache() { return TSmoothGlyphCache::Instance(); }

TFont MakeFont(int height, TFontStyles style = 0, std::string_view name = "DejaVu Sans") {
  TFont f;
  f.SetName(name);
  f.SetHeight(height);
  f.SetStyle(style);
  return f;
}

// The set of a font when there is one.
TSmoothSymbolSet* SetOf(const TFont& f) { return Cache().SetInSlot(Cache().FindSymbolSet(f)); }

}  // namespace

// ---- Glyph cache ----------------------------------------------------------------------------------

TEST(SmoothGlyphCache, SupersamplingFallsWithTheCellHeight) {
  const struct {
    int cell, factor;
  } cases[] = {{1, 16}, {50, 16}, {51, 8}, {100, 8}, {101, 4}, {400, 4}};
  for (const auto& c : cases) EXPECT_EQ(SmoothSupersamplingFactor(c.cell), c.factor) << c.cell;

  // Rendering uses that factor for the font's cell, and the glyph is one cell high; the three
  // sizes reach the three factors.
  Cache().Clear();
  std::set<int> factors;
  for (int height : {-12, -45, -90}) {
    TSmoothTarget t(10, 10, clWhite, height);
    const TSmoothGlyph& g = Cache().Glyph(Cache().SymbolSet(t.Font()), U'H');
    const auto& stats = Cache().RenderStats();
    EXPECT_EQ(stats.LastCellHeight, g.Height) << height;
    EXPECT_EQ(stats.LastFactor, SmoothSupersamplingFactor(g.Height)) << height;
    factors.insert(stats.LastFactor);
    EXPECT_GT(g.Width, 0);
    EXPECT_EQ(g.Coverage.size(), static_cast<std::size_t>(g.Width) * g.Height);
  }
  EXPECT_EQ(factors, (std::set<int>{4, 8, 16}));
}

TEST(SmoothGlyphCache, DrawingTwiceRendersEachGlyphOnceAndSetsAreSparse) {
  TSmoothTarget t(200, 40);
  t.Font().SetName("DejaVu Serif");  // a font no other test draws with
  const int64_t before = Cache().RenderStats().Count;
  // H e l o, a blank, one emoji, and the "X" that gives the line height.
  t.Draw(Rect(0, 0, 200, 40), "Hello \xF0\x9F\x98\x80");
  const int64_t first = Cache().RenderStats().Count - before;
  EXPECT_EQ(first, 7);
  t.Draw(Rect(0, 0, 200, 40), "Hello \xF0\x9F\x98\x80");
  t.Draw(Rect(0, 20, 200, 40), "oleH");
  EXPECT_EQ(Cache().RenderStats().Count - before, first);
  TSmoothSymbolSet* set = SetOf(t.Font());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GlyphCount(), 7u);
  EXPECT_NE(set->Find(0x1F600), nullptr);  // one glyph, not two surrogate halves
  EXPECT_EQ(set->Find(U'x'), nullptr);
}

TEST(SmoothGlyphCache, IdentityIgnoresColourAndComparesHeightOrSize) {
  TFont a = MakeFont(20), b = MakeFont(20);
  b.SetColor(clRed);
  EXPECT_TRUE(SameCacheFont(a, b));
  b.SetStyle(fsBold);
  EXPECT_FALSE(SameCacheFont(a, b));
  TFont c = MakeFont(20, 0, "dejavu sans");
  EXPECT_FALSE(SameCacheFont(a, c));  // names with case
  // Negative heights compare by size in points.
  TFont d = MakeFont(-16), e = MakeFont(-16);
  e.SetSize(d.Size());
  EXPECT_TRUE(SameCacheFont(d, e));
}

TEST(SmoothGlyphCache, MoreThanAThousandFontsEvictRoundRobin) {
  TSmoothGlyphCache& cache = Cache();
  cache.Clear();
  for (int h = 1; h <= TSmoothGlyphCache::kSlotCount; ++h) ASSERT_EQ(cache.AddSymbolSet(MakeFont(h)), h);
  EXPECT_EQ(cache.SetCount(), 1000);
  EXPECT_EQ(cache.EvictionPosition(), 0);
  const struct {
    int height, slot;
  } next[] = {{1001, 1}, {1002, 2}, {1003, 3}};
  for (const auto& n : next) {
    EXPECT_EQ(cache.AddSymbolSet(MakeFont(n.height)), n.slot);
    EXPECT_EQ(cache.EvictionPosition(), n.slot);
    EXPECT_EQ(cache.FindSymbolSet(MakeFont(n.slot)), 0);  // the evicted font is gone
    EXPECT_EQ(cache.FindSymbolSet(MakeFont(n.height)), n.slot);
  }
  EXPECT_EQ(cache.FindSymbolSet(MakeFont(4)), 4);
  EXPECT_EQ(cache.SetCount(), 1000);
  cache.Clear();
}

TEST(SmoothGlyphCache, AboveAMillionPixelsANewFontEvictsThoughSlotsAreFree) {
  TSmoothGlyphCache& cache = Cache();
  cache.Clear();
  const TFont big = MakeFont(-300);
  TSmoothSymbolSet& set = cache.SymbolSet(big);
  for (char32_t c = U'A'; c <= U'Z' && cache.CachedPixelCount() <= TSmoothGlyphCache::kEvictionPixelCount; ++c)
    cache.Glyph(set, c);
  ASSERT_GT(cache.CachedPixelCount(), TSmoothGlyphCache::kEvictionPixelCount);
  EXPECT_EQ(cache.AddSymbolSet(MakeFont(-10)), 1);  // the first set passed is evicted
  EXPECT_EQ(cache.EvictionPosition(), 1);
  EXPECT_EQ(cache.CachedPixelCount(), 0u);
  EXPECT_EQ(cache.AddSymbolSet(MakeFont(-11)), 2);  // below the threshold: the first empty slot
  EXPECT_EQ(cache.EvictionPosition(), 1);
  cache.Clear();
}

// ---- Measures and wrapping ------------------------------------------------------------------------

TEST(SmoothTextMeasure, EmptyTextIsAsHighAsXAndSpacingScalesTheLine) {
  TSmoothTarget t(10, 10);
  const TRect r = Rect(0, 0, 100, 100);
  EXPECT_EQ(t.Height(""), t.Height("X"));
  EXPECT_GT(t.Height("X"), 0);
  const int cell = t.Height("X");
  for (int spacing : {50, 100, 150}) {
    EXPECT_EQ(TSmoothTextRenderer::SmoothTextHeight(t.Canvas(), "", r, {dcfMultiline}, spacing),
              TSmoothTextRenderer::SmoothTextHeight(t.Canvas(), "X", r, {dcfMultiline}, spacing));
    EXPECT_EQ(TSmoothTextRenderer::SmoothTextHeight(t.Canvas(), "ab", r, {}, spacing),
              RoundHalfEven(spacing * cell / 100.0));
  }
  EXPECT_EQ(TSmoothTextRenderer::SmoothTextHeight(t.Canvas(), "a\r\nb\r\nc", r, {dcfMultiline}, 100), 3 * cell);
  // A line is the advances of all but its last character plus the last one's width.
  TSmoothSymbolSet& set = Cache().SymbolSet(t.Font());
  const TSmoothGlyph& a = Cache().Glyph(set, U'a');
  const TSmoothGlyph& w = Cache().Glyph(set, U'W');
  EXPECT_EQ(t.Width("aW"), a.Advance + w.Width);
  EXPECT_EQ(t.Width(""), 0);
}

TEST(SmoothTextWrap, TokensAreBreaksWordRunsOrSingleCharacters) {
  const struct {
    const char* text;
    const char* token;
  } cases[] = {
      {"abc def", "abc"},        {"\r\nx", "\r\n"},      {"_a1 b", "_a1"},         {"\xC3\xA4\xC3\xB6x y", "\xC3\xA4\xC3\xB6x"},
      {"!!", "!"},               {" a", " "},            {"", ""},                 {"\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80"},
      {"\rx", "\r"},             {"42.5", "42"},
  };
  for (const auto& c : cases) EXPECT_EQ(NextWordToken(c.text), c.token) << c.text;
}

TEST(SmoothTextWrap, AWordWiderThanTheRectangleFormsItsOwnLine) {
  TSmoothTarget t(10, 10);
  const TRect r = Rect(0, 0, t.Width("aa bb") + 2, 20);
  ASSERT_GT(t.Width("Unbreakablewordhere"), r.Width());
  std::string text = "aa Unbreakablewordhere bb\r\ncc", line;
  bool atBreak = false;
  std::vector<std::pair<std::string, bool>> lines;
  while (!text.empty()) {
    WrapNextLine(t.Canvas(), r, line, atBreak, text);
    lines.emplace_back(line, atBreak);
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].first, "aa ");
  EXPECT_EQ(lines[1].first, "Unbreakablewordhere");
  EXPECT_EQ(lines[2].first, " bb");
  EXPECT_TRUE(lines[2].second);
  EXPECT_EQ(lines[3].first, "cc");
  // Without a width the line runs to the break.
  text = "aa bb cc\r\ndd";
  WrapNextLine(t.Canvas(), Rect(0, 0, 0, 20), line, atBreak, text);
  EXPECT_EQ(line, "aa bb cc");
  EXPECT_TRUE(atBreak);
  EXPECT_EQ(text, "dd");
  // Wrapped text is as wide as its widest line and as high as its lines.
  EXPECT_EQ(TSmoothTextRenderer::SmoothTextWidth(t.Canvas(), "aa Unbreakablewordhere bb", r, {dcfMultiline}),
            t.Width("Unbreakablewordhere"));
  EXPECT_EQ(TSmoothTextRenderer::SmoothTextHeight(t.Canvas(), "aa Unbreakablewordhere bb", r, {dcfMultiline}, 100),
            3 * t.Height("X"));
}

// ---- Drawing --------------------------------------------------------------------------------------

TEST(SmoothTextDraw, PathEllipsisKeepsThePartFromTheLastBackslash) {
  const std::string path = "C:\\Projects\\Boards\\Main\\Board.PcbDoc";
  const std::string tail = "\\Board.PcbDoc";
  for (int extra : {40, 0}) {
    TSmoothTarget probe(10, 10);
    const int width = probe.Width("..." + tail) + extra;
    // The longest head that fits, characters dropped from its end.
    std::string head = path.substr(0, path.size() - tail.size()), expected;
    do {
      head.pop_back();
      expected = head + "..." + tail;
    } while (!head.empty() && probe.Width(expected) > width);
    if (extra > 0) {
      EXPECT_GT(head.size(), 3u);
    } else {
      EXPECT_EQ(expected, "..." + tail);
    }
    const TRect r = Rect(2, 2, 2 + width, 30);
    TSmoothTarget shortened(width + 10, 34), reference(width + 10, 34);
    shortened.Draw(r, path, {}, clBlack, TEllipsisPosition::epPathEllipsis);
    reference.Draw(r, expected);
    EXPECT_EQ(shortened.Pixels(), reference.Pixels()) << expected;
  }
  // Without a "\" the end is cut as with the end ellipsis.
  TSmoothTarget a(80, 30), b(80, 30);
  a.Draw(Rect(0, 0, 60, 30), "Abcdefghijklmnopq", {}, clBlack, TEllipsisPosition::epPathEllipsis);
  b.Draw(Rect(0, 0, 60, 30), "Abcdefghijklmnopq", {}, clBlack, TEllipsisPosition::epEndEllipsis);
  EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST(SmoothTextDraw, VerticalTextIsTheHorizontalBlockTurnedEitherWay) {
  TSmoothTarget horizontal(120, 120, clWhite, -20);
  const int bw = horizontal.Width("Ab1"), bh = horizontal.Height("Ab1");
  horizontal.Draw(Rect(0, 0, 120, 120), "Ab1");
  for (bool clockwise : {false, true}) {
    TSmoothTarget vertical(120, 120, clWhite, -20);
    const TRect r = Rect(10, 5, 110, 115);
    TXPDrawCaptionFlags flags{dcfVertical};
    if (clockwise) flags.Include(dcfVertClockwise);
    vertical.Draw(r, "Ab1", flags);
    // Left alignment and top layout put the start of the line at the bottom (counter-clockwise) or
    // the top (clockwise), the glyphs' tops to the left or the right.
    int inked = 0;
    for (int v = 0; v < bh; ++v)
      for (int u = 0; u < bw; ++u) {
        const TPoint at = clockwise ? TPoint{r.Right - 1 - v, r.Top + u} : TPoint{r.Left + v, r.Bottom - 1 - u};
        ASSERT_EQ(vertical.At(at.X, at.Y), horizontal.At(u, v)) << clockwise << " " << u << "," << v;
        inked += horizontal.At(u, v) != clWhite;
      }
    EXPECT_GT(inked, 30);
  }
}

TEST(SmoothTextDraw, VerticalStrikeOutRaisesBeforeDrawing) {
  TSmoothTarget t(60, 60, RGBColor(1, 2, 3));
  HDC dc = t.Canvas().Handle();
  const std::vector<TColor> before = t.Pixels();
  TFont font = MakeFont(-30, fsItalic);
  try {
    TSmoothTextRenderer::SmoothTextOut_MakeStrikeOutAfter(t.Canvas(), Rect(0, 0, 60, 60), "abc", 2, font, clRed,
                                                          TAlignment::taLeftJustify, TTextLayout::tlTop,
                                                          {dcfVertical}, 100);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Can't do Vertical Text when some of the text will be drawn Strike-Out.");
  }
  EXPECT_EQ(t.Pixels(), before);
  EXPECT_EQ(t.Font().Style(), 0);  // the canvas did not take the font
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, rgn), 0);
  DeleteObject(rgn);
}

TEST(SmoothTextDraw, StrikeOutAndAccessKeysTakeTheCharactersAtTheirPositions) {
  // Positions count characters, a line break two.
  const struct {
    const char* text;
    int start;
    TXPDrawCaptionFlags flags;
    std::set<char32_t> struck;
  } cases[] = {
      {"abcdef", 4, {}, {U'd', U'e', U'f'}},
      {"ab\r\ncd", 5, {dcfMultiline}, {U'c', U'd'}},
      {"ab\r\ncd", 1, {dcfMultiline}, {U'a', U'b', U'c', U'd'}},
  };
  // A fresh font for each case: fonts of one size in points share their glyphs.
  int size = 40, height = 0;
  auto nextHeight = [&] { return height = -MulDiv(++size, 96, 72); };
  for (const auto& c : cases) {
    TSmoothTarget t(200, 80, clWhite, nextHeight());
    TFont font;
    font.Assign(&t.Font());
    TSmoothTextRenderer::SmoothTextOut_MakeStrikeOutAfter(t.Canvas(), Rect(0, 0, 200, 80), c.text, c.start, font, clBlack,
                                                          TAlignment::taLeftJustify, TTextLayout::tlTop, c.flags, 100);
    font.SetStyle(fsStrikeOut);
    TSmoothSymbolSet* set = SetOf(font);
    ASSERT_NE(set, nullptr) << c.text;
    std::set<char32_t> found;
    for (char32_t ch : {U'a', U'b', U'c', U'd', U'e', U'f'})
      if (set->Find(ch)) found.insert(ch);
    EXPECT_EQ(found, c.struck) << c.text << " " << c.start;
  }
  // The access key of a single-line and of a wrapped text is drawn from the underlined font.
  const struct {
    const char* text;
    TXPDrawCaptionFlags flags;
    char32_t key;
  } keys[] = {{"&Save", {}, U'S'}, {"ab\r\n&cd", {dcfMultiline}, U'c'}, {"a&&b", {}, 0}};
  for (const auto& k : keys) {
    TSmoothTarget t(200, 80, clWhite, nextHeight());
    t.Draw(Rect(0, 0, 200, 80), k.text, k.flags);
    TFont underlined = MakeFont(height, fsUnderline);
    TSmoothSymbolSet* set = SetOf(underlined);
    if (!k.key) {
      EXPECT_EQ(set, nullptr) << k.text;
      continue;
    }
    ASSERT_NE(set, nullptr) << k.text;
    EXPECT_EQ(set->GlyphCount(), 1u) << k.text;
    EXPECT_NE(set->Find(k.key), nullptr) << k.text;
  }
}

TEST(SmoothTextDraw, CustomUnderlineIsAnAntialiasedLineUnderTheGlyphs) {
  TSmoothTarget t(200, 60, clWhite, -24);
  t.Font().SetStyle(fsUnderline);
  const int width = t.Width("Custom");
  t.Draw(Rect(0, 0, 200, 60), "Custom", {dcfCustomUnderline});
  // The glyphs come from the font without underline.
  TSmoothSymbolSet* plain = SetOf(MakeFont(-24));
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain->Find(U'C'), nullptr);
  TTextMetric tm{};
  GetTextMetrics(t.Canvas().Handle(), tm);
  // Some row under the baseline is inked over most of the line, and the blur leaves partial tints.
  int bestRow = 0, partial = 0;
  for (int y = tm.tmAscent; y < tm.tmAscent + 6; ++y) {
    int row = 0;
    for (int x = 0; x < width; ++x) {
      const TColor c = t.At(x, y);
      row += c != clWhite;
      partial += c != clWhite && c != clBlack;
    }
    bestRow = std::max(bestRow, row);
  }
  EXPECT_GT(bestRow, width * 8 / 10);
  EXPECT_GT(partial, 0);

  // Turned counter-clockwise the underline runs up the block, right of the glyphs' baseline.
  TSmoothTarget v(60, 200, clWhite, -24);
  v.Font().SetStyle(fsUnderline);
  v.Draw(Rect(0, 0, 60, 200), "Custom", {dcfCustomUnderline, dcfVertical});
  int bestColumn = 0;
  for (int x = tm.tmAscent; x < tm.tmAscent + 6; ++x) {
    int column = 0;
    for (int y = 0; y < 200; ++y) column += v.At(x, y) != clWhite;
    bestColumn = std::max(bestColumn, column);
  }
  EXPECT_GT(bestColumn, width * 8 / 10);
  EXPECT_LE(bestColumn, width + 2);
}
