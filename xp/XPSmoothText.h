// The smooth text renderer: antialiased text from the glyph cache of xp/XPGlyphCache.h, composed
// over whatever lies under it on the canvas. It wraps words, shortens a line with one of three
// ellipses, draws rotated text either way, underlines the access key, draws an antialiased
// underline of its own for underlined fonts on request, and strikes out the tail of a text.
//
// Texts are UTF-8; a character is a code point. A line break is CR LF. Widths and heights are
// pixels; line spacing is a percentage of the font's cell height.
//
// Access keys: unless dcfNoPrefix, each single "&" of the text is removed ("&&" stays one "&"), for
// wrapped text as well, and the character after the last single "&" is drawn underlined, counted
// over the whole text (a line break counting two characters). A text shortened by an ellipsis
// loses its access key.
//
// Main thread only: the glyph cache and the work bitmaps are process-wide.
#pragma once

#include <string>
#include <string_view>

#include "xp/XPCaption.h"

// The renderer's routines; it has no instances.
class TSmoothTextRenderer {
 public:
  TSmoothTextRenderer() = delete;

  // The width of the text in the canvas font: with dcfMultiline the widest line of the text
  // wrapped within the rectangle's width (its height with dcfVertical), otherwise of the one line.
  // A line is as wide as the advances of its characters but the last, plus the last one's width.
  static int SmoothTextWidth(gui::TCanvas& canvas, std::string_view text, const TRect& rect, TXPDrawCaptionFlags flags);
  // The same for one line.
  static int SmoothTextWidth(gui::TCanvas& canvas, std::string_view text);
  // The height of the text in the canvas font: the line height, round(lineSpacing * cell height /
  // 100), times the number of wrapped lines with dcfMultiline, else once. An empty text counts as
  // "X".
  static int SmoothTextHeight(gui::TCanvas& canvas, std::string_view text, const TRect& rect, TXPDrawCaptionFlags flags,
                              int lineSpacing);
  // The same for one line at a line spacing of 100.
  static int SmoothTextHeight(gui::TCanvas& canvas, std::string_view text);

  // Draws the text into the rectangle in `fontColor` (a system colour is resolved): placed by
  // alignment and layout, each line aligned by the alignment. With dcfSunkenDisabled it is drawn
  // twice, one pixel down and right in clBtnHighlight and then in place in clBtnShadow. Unless
  // dcfNoClipping nothing is drawn outside the rectangle grown by 1. The canvas takes the font; the
  // DC's clip region is as before afterwards.
  static void SmoothTextOut(gui::TCanvas& canvas, const TRect& rect, std::string_view text, const gui::TFont& font,
                            TColor fontColor, gui::TAlignment alignment, gui::TTextLayout layout,
                            TXPDrawCaptionFlags flags, gui::TEllipsisPosition ellipsis, int lineSpacing);
  // The text at (x, y) in the canvas font and its colour, on one line.
  static void SmoothTextOut(gui::TCanvas& canvas, int x, int y, std::string_view text);
  // With strikeOutStart 0 or less: SmoothTextOut without ellipsis. Otherwise one pass in `fontColor`
  // with every character from the 1-based position strikeOutStart on struck out (a line break
  // counting two), without access keys, custom underline and focus rectangle; raises Exception
  // "Can't do Vertical Text when some of the text will be drawn Strike-Out." for dcfVertical,
  // before anything is drawn.
  static void SmoothTextOut_MakeStrikeOutAfter(gui::TCanvas& canvas, const TRect& rect, std::string_view text,
                                               int strikeOutStart, const gui::TFont& font, TColor fontColor,
                                               gui::TAlignment alignment, gui::TTextLayout layout,
                                               TXPDrawCaptionFlags flags, int lineSpacing);
};

// The token at the start of the text: a CR LF, a run of letters, digits and "_" (letters and digits
// by the Unicode classification), or any single other character; empty at the end of the text.
std::string_view NextWordToken(std::string_view text);

// Takes the next line of `text` wrapped within the rectangle's width, measured with the smooth
// renderer in the canvas font: tokens are appended while the line (trimmed at the right) fits; a
// token wider than the whole width forms a line of its own. A CR LF ends the line and is removed
// too (`endedAtBreak` true). With a width of 0 or less the line runs to the first CR LF. The line is
// removed from `text`.
void WrapNextLine(gui::TCanvas& canvas, const TRect& rect, std::string& line, bool& endedAtBreak, std::string& text);
