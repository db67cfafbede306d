// Caption drawing of the control library: one entry for drawing and one for measuring a caption,
// either with the system's text drawing or, with dcfSmoothText, antialiased by the smooth text
// renderer (xp/XPSmoothText.h), and the placement of a button's glyph beside its caption.
//
// Texts are UTF-8. Colours may be system colours; clDefault means the font's colour.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/gui/Graphics.h"
#include "platform/gui/StdCtrls.h"

enum TXPDrawCaptionFlag : uint8_t {
  dcfFocusRect,        // a focus rectangle round the text
  dcfSunkenDisabled,   // drawn twice: one pixel down and right in clBtnHighlight, then in clBtnShadow
  dcfMultiline,        // words wrapped into lines within the rectangle's width
  dcfNoPrefix,         // "&" is an ordinary character
  dcfSmoothText,       // the antialiased renderer
  dcfVertical,         // rotated by 90 degrees, counter-clockwise
  dcfVertClockwise,    // with dcfVertical: clockwise instead
  dcfNoClipping,       // not clipped to the rectangle
  dcfCustomUnderline,  // underlined fonts get an antialiased underline drawn apart from the glyphs
};

// A set of caption flags.
class TXPDrawCaptionFlags {
 public:
  constexpr TXPDrawCaptionFlags() = default;
  constexpr TXPDrawCaptionFlags(std::initializer_list<TXPDrawCaptionFlag> items) {
    for (TXPDrawCaptionFlag item : items) Include(item);
  }
  constexpr bool Contains(TXPDrawCaptionFlag item) const { return (FBits >> item) & 1u; }
  constexpr void Include(TXPDrawCaptionFlag item) { FBits = static_cast<uint16_t>(FBits | (1u << item)); }
  constexpr void Exclude(TXPDrawCaptionFlag item) { FBits = static_cast<uint16_t>(FBits & ~(1u << item)); }
  constexpr TXPDrawCaptionFlags operator+(TXPDrawCaptionFlag item) const {
    TXPDrawCaptionFlags r = *this;
    r.Include(item);
    return r;
  }
  constexpr TXPDrawCaptionFlags operator-(TXPDrawCaptionFlag item) const {
    TXPDrawCaptionFlags r = *this;
    r.Exclude(item);
    return r;
  }
  // Bit n stands for the flag with the number n.
  constexpr uint16_t Bits() const { return FBits; }
  friend constexpr bool operator==(const TXPDrawCaptionFlags&, const TXPDrawCaptionFlags&) = default;

 private:
  uint16_t FBits = 0;
};

// Draws a caption into the rectangle with the font in `color` (clDefault: the font's colour).
// Alignment places the text horizontally and aligns the lines of a wrapped text; layout places it
// vertically. With dcfSmoothText the smooth text renderer draws it (line spacing in percent of the
// line height); otherwise the system's text drawing does, ignoring the line spacing. The DC's
// state (font, colours, clip region, transform) is as before afterwards.
void DrawControlText(gui::TCanvas& canvas, const TRect& rect, std::string_view text, gui::TFont& font, TColor color,
                     gui::TAlignment alignment, gui::TTextLayout layout, TXPDrawCaptionFlags flags,
                     gui::TEllipsisPosition ellipsis, int lineSpacing);

// The size DrawControlText takes for the caption (the canvas takes the font). With dcfSmoothText the
// access-key ampersands are stripped first unless dcfNoPrefix, and the text is measured
// horizontally; with dcfVertical width and height are exchanged.
TSize MeasureControlText(gui::TCanvas& canvas, const TRect& rect, std::string_view text, gui::TFont& font,
                         TXPDrawCaptionFlags flags, gui::TEllipsisPosition ellipsis, int lineSpacing);

struct TButtonGlyphLayout {
  TPoint GlyphPos;
  TRect CaptionRect;
};

// Places a glyph of `glyphSize` and the caption in the client rectangle, the glyph left, right,
// above or below the caption. A margin of -1 centres the pair (with a spacing of -1 as well, the
// margins and the spacing are equal); a given margin with a spacing of -1 spreads the spacing over
// the rest. Both results are moved by `offset`.
TButtonGlyphLayout CalcButtonGlyphLayout(gui::TCanvas& canvas, const TRect& client, gui::TFont& font,
                                         TXPDrawCaptionFlags flags, std::string_view caption, TSize glyphSize,
                                         int margin, int spacing, gui::TButtonLayout layout, TPoint offset);
