// The smooth text renderer's measures, word wrapping and entry points.
#include "xp/XPSmoothText.h"

#include <algorithm>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "xp/XPGlyphCache.h"
#include "xp/XPSmoothTextPrivate.h"

using namespace gui;
using namespace smooth_text_detail;

namespace smooth_text_detail {

// The cast to unsigned matters: where char is signed, the bytes of a multi-byte UTF-8 character
// would compare below the blank and be cut off. The result is a view into the caller's text, so it
// lives no longer than that text.
std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// An advance is added only once a further character follows, so the last glyph counts with its
// full width. Two glyphs of advance 7 and width 9 give 7 + 9 = 16; an empty line gives 0.
int LineWidth(const TFont& font, std::string_view line) {
  TSmoothGlyphCache& cache = TSmoothGlyphCache::Instance();
  TSmoothSymbolSet& set = cache.SymbolSet(font);
  int width = 0;
  const TSmoothGlyph* last = nullptr;
  for (std::size_t i = 0; i < line.size();) {
    const TSmoothGlyph& g = cache.Glyph(set, NextUtf8CodePoint(line, i));
    // The previous glyph is read after the next one has been looked up, so the cache must keep a
    // glyph in place while it adds others.
    if (last) width += last->Advance;
    last = &g;
  }
  return last ? width + last->Width : 0;
}

}  // namespace smooth_text_detail

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The rectangle lines are wrapped in: with dcfVertical its height is the line length.
TRect WrapRect(const TRect& rect, TXPDrawCaptionFlags flags) {
  // A vertical rectangle 20 wide and 100 high becomes one 100 wide and 20 high, so WrapNextLine
  // needs to look at the width only.
  return flags.Contains(dcfVertical) ? Bounds(rect.Left, rect.Top, rect.Height(), rect.Width()) : rect;
}

// Keeps the DC's text colours and background mode over a drawing call: the canvas sets the text
// colour from its font whenever it selects a new one.
class TTextColorsGuard {
 public:
  explicit TTextColorsGuard(TCanvas& canvas)
      : FDC(canvas.Handle()), FText(GetTextColor(FDC)), FBack(GetBkColor(FDC)), FMode(GetBkMode(FDC)) {}
  ~TTextColorsGuard() {
    SetTextColor(FDC, FText);
    SetBkColor(FDC, FBack);
    SetBkMode(FDC, FMode);
  }
  TTextColorsGuard(const TTextColorsGuard&) = delete;
  TTextColorsGuard& operator=(const TTextColorsGuard&) = delete;

 private:
  // FDC stays the first member: members are initialised in the order of declaration, and the
  // others read their values through it.
  HDC FDC;
  COLORREF FText, FBack;
  int FMode;
};

}  // namespace

// A text that isn't empty yields at least one character, so a caller that steps by tokens gets to
// the end. "ab_1, c" splits into "ab_1", ",", " " and "c"; a CR without its LF is a token by
// itself.
std::string_view NextWordToken(std::string_view text) {
  if (text.empty()) return text;
  if (text.substr(0, 2) == kLineBreak) return text.substr(0, 2);
  std::size_t end = 0;
  const char32_t first = NextUtf8CodePoint(text, end);
  if (first != U'_' && !IsLetterOrDigit(first)) return text.substr(0, end);
  while (end < text.size()) {
    // The position is advanced on a copy, so the character that ends the run stays outside the
    // token.
    std::size_t next = end;
    const char32_t c = NextUtf8CodePoint(text, next);
    if (c != U'_' && !IsLetterOrDigit(c)) break;
    end = next;
  }
  return text.substr(0, end);
}

// Apart from the removed CR LF, nothing is lost: blanks at a line's end stay in `line`, which lets
// DrawTextBlock count character positions across lines. Callers loop until `text` is empty, so a
// CR LF at the very end adds no further empty line.
void WrapNextLine(TCanvas& canvas, const TRect& rect, std::string& line, bool& endedAtBreak, std::string& text) {
  line.clear();
  endedAtBreak = false;
  if (rect.Width() <= 0) {
    const std::size_t p = text.find(kLineBreak);
    if (p == std::string::npos) {
      line.swap(text);
      text.clear();
    } else {
      line = text.substr(0, p);
      text.erase(0, p + kLineBreak.size());
      endedAtBreak = true;
    }
    return;
  }
  std::size_t taken = 0;  // bytes of the text on the line so far
  for (;;) {
    const std::string_view token = NextWordToken(std::string_view(text).substr(taken));
    if (token.empty()) {
      line.swap(text);
      text.clear();
      return;
    }
    if (token == kLineBreak) {
      line = text.substr(0, taken);
      text.erase(0, taken + kLineBreak.size());
      endedAtBreak = true;
      return;
    }
    // Blanks at the end are left out of the measure, so a blank after a word that just fits stays
    // on that line instead of opening the next.
    const std::string_view candidate = TrimRight(std::string_view(text).substr(0, taken + token.size()));
    // A token wider than the whole width stays on a line of its own.
    if (taken > 0 && LineWidth(canvas.Font(), candidate) > rect.Width()) {
      line = text.substr(0, taken);
      text.erase(0, taken);
      return;
    }
    taken += token.size();
  }
}

int TSmoothTextRenderer::SmoothTextWidth(TCanvas& canvas, std::string_view text, const TRect& rect,
                                         TXPDrawCaptionFlags flags) {
  // Here the text is measured as it stands, blanks at the end included; the wrapped lines below
  // are trimmed first.
  if (!flags.Contains(dcfMultiline)) return LineWidth(canvas.Font(), text);
  const TRect wrap = WrapRect(rect, flags);
  std::string rest(text), line;
  bool endedAtBreak;
  int widest = 0;
  while (!rest.empty()) {
    WrapNextLine(canvas, wrap, line, endedAtBreak, rest);
    widest = std::max(widest, LineWidth(canvas.Font(), TrimRight(line)));
  }
  return widest;
}

int TSmoothTextRenderer::SmoothTextWidth(TCanvas& canvas, std::string_view text) {
  return LineWidth(canvas.Font(), text);
}

int TSmoothTextRenderer::SmoothTextHeight(TCanvas& canvas, std::string_view text, const TRect& rect,
                                          TXPDrawCaptionFlags flags, int lineSpacing) {
  if (text.empty()) text = "X";
  // All glyphs of a font are one cell high, so the first drawn character gives the cell height.
  char32_t probe = U'X';
  // Line break characters are passed over; a text made only of them keeps the "X" as its probe.
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8CodePoint(text, i);
    if (c != U'\r' && c != U'\n') {
      probe = c;
      break;
    }
  }
  TSmoothGlyphCache& cache = TSmoothGlyphCache::Instance();
  const int cell = cache.Glyph(cache.SymbolSet(canvas.Font()), probe).Height;
  // Rounding comes before the multiplication by the line count, so the height agrees with the
  // whole-pixel line step in DrawTextBlock. A cell of 15 at a spacing of 150 gives 22.5, rounded
  // to the even 22; three lines are then 66 high.
  const int lineHeight = static_cast<int>(RoundHalfEven(double(lineSpacing) * cell / 100.0));
  int lines = 1;
  if (flags.Contains(dcfMultiline)) {
    const TRect wrap = WrapRect(rect, flags);
    std::string rest(text), line;
    bool endedAtBreak;
    lines = 0;
    while (!rest.empty()) {
      WrapNextLine(canvas, wrap, line, endedAtBreak, rest);
      ++lines;
    }
    lines = std::max(lines, 1);
  }
  return lineHeight * lines;
}

int TSmoothTextRenderer::SmoothTextHeight(TCanvas& canvas, std::string_view text) {
  return SmoothTextHeight(canvas, text, TRect{}, {}, 100);
}

namespace {

// The request holds pointers to the canvas and the font and a view of the text, so it must not
// outlive them. Ellipsis and StrikeOutStart keep their defaults until the caller sets them.
TBlockRequest Request(TCanvas& canvas, const TRect& rect, std::string_view text, const TFont& font, TColor color,
                      TAlignment alignment, TTextLayout layout, TXPDrawCaptionFlags flags, int lineSpacing) {
  TBlockRequest r;
  r.Canvas = &canvas;
  r.Rect = rect;
  r.Text = text;
  r.Font = &font;
  r.Color = color;
  r.Alignment = alignment;
  r.Layout = layout;
  r.Flags = flags;
  r.LineSpacing = lineSpacing;
  return r;
}

}  // namespace

void TSmoothTextRenderer::SmoothTextOut(TCanvas& canvas, const TRect& rect, std::string_view text, const TFont& font,
                                        TColor fontColor, TAlignment alignment, TTextLayout layout,
                                        TXPDrawCaptionFlags flags, TEllipsisPosition ellipsis, int lineSpacing) {
  TBlockRequest r = Request(canvas, rect, text, font, fontColor, alignment, layout, flags, lineSpacing);
  r.Ellipsis = ellipsis;
  const TTextColorsGuard colors(canvas);
  // The highlight goes first so that the shadow pass covers it where the two overlap. `fontColor`
  // is not used in this case, and the clip moves with the shifted rectangle.
  if (flags.Contains(dcfSunkenDisabled)) {
    r.Rect.Offset(1, 1);
    r.Color = clBtnHighlight;
    DrawTextBlock(r);
    r.Rect = rect;
    r.Color = clBtnShadow;
  }
  DrawTextBlock(r);
}

void TSmoothTextRenderer::SmoothTextOut(TCanvas& canvas, int x, int y, std::string_view text) {
  // The measure counts each "&" as a character, so the drawing needs dcfNoPrefix to match it. The
  // rectangle has exactly the text's size, which puts its top left corner at (x, y).
  const TSize size{SmoothTextWidth(canvas, text), SmoothTextHeight(canvas, text)};
  SmoothTextOut(canvas, Bounds(x, y, size.cx, size.cy), text, canvas.Font(), canvas.Font().Color(),
                TAlignment::taLeftJustify, TTextLayout::tlTop, {dcfNoPrefix}, TEllipsisPosition::epNone, 100);
}

void TSmoothTextRenderer::SmoothTextOut_MakeStrikeOutAfter(TCanvas& canvas, const TRect& rect, std::string_view text,
                                                           int strikeOutStart, const TFont& font, TColor fontColor,
                                                           TAlignment alignment, TTextLayout layout,
                                                           TXPDrawCaptionFlags flags, int lineSpacing) {
  if (strikeOutStart <= 0) {
    SmoothTextOut(canvas, rect, text, font, fontColor, alignment, layout, flags, TEllipsisPosition::epNone,
                  lineSpacing);
    return;
  }
  if (flags.Contains(dcfVertical)) throw Exception("Can't do Vertical Text when some of the text will be drawn Strike-Out.");
  TBlockRequest r = Request(canvas, rect, text, font, fontColor, alignment, layout, flags, lineSpacing);
  // A positive start is what switches DrawTextBlock to its strike-out pass. There each "&" is
  // drawn and counted like any other character: with a start of 2, "a&b" has "&" and "b" struck
  // out.
  r.StrikeOutStart = strikeOutStart;
  const TTextColorsGuard colors(canvas);
  DrawTextBlock(r);
}
