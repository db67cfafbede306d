// Drawing routines the bar windows and item controls share: item glyphs in the look of the item's
// state, filled arrow triangles, the highlight focus frame, framed fields and item captions with
// their access marks (also turned by -90 degrees on rotated bars).
#pragma once

#include <string_view>

#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"

namespace xpbars {

enum class TBarGlyphLook { glNormal, glHot, glDown, glDisabled };
enum class TArrowDirection { adDown, adRight, adUp, adLeft };

// Draws the bitmap (when not empty) or the image at `index` of `images` (when in range) into `r`
// (scaled when `r` differs from the picture's size). Disabled glyphs go through the image list's
// greyed drawing, or for bitmaps a button-shadow silhouette.
void DrawBarItemGlyph(gui::HDC dc, const gui::TRect& r, const gui::TBitmap* glyph, gui::TCustomImageList* images,
                      int index, TBarGlyphLook look);
// The picture's size: the bitmap's, else the image list's, else (0, 0).
gui::TSize BarItemGlyphSize(const gui::TBitmap* glyph, gui::TCustomImageList* images, int index);
// A filled triangle in a system colour pointing in the direction, its base `size` * 2 - 1 wide
// (left/right: tall) and centred on `center`.
void DrawArrow(gui::HDC dc, gui::TPoint center, int size, TArrowDirection direction, gui::COLORREF color);
// A one-pixel frame in the highlight colour.
void DrawHighlightFrame(gui::HDC dc, const gui::TRect& r);
// A framed field: the frame in `frame`, the inside filled with `fill`.
void DrawFramedRect(gui::HDC dc, const gui::TRect& r, gui::HBRUSH frame, gui::HBRUSH fill);
// A caption with "&" access marks, single line, vertically centred, transparent, in `color`.
// `rotated` draws it turned by -90 degrees from the top, the underline drawn by hand.
void DrawItemText(gui::HDC dc, std::string_view caption, const gui::TRect& r, gui::COLORREF color, bool rotated,
                  bool centered = false);
// The width of a caption without its access marks in the DC's font.
int CaptionWidth(gui::HDC dc, std::string_view caption);

}  // namespace xpbars
