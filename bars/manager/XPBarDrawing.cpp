/*
 * Paints the pieces of bar items onto a device context the caller supplies: glyphs, arrows, frames
 * and captions. The routines keep no state between calls; each one selects its own pens, brushes
 * and bitmaps and puts the old ones back before deleting its own. Glyphs come from a bitmap if
 * there is a non-empty one, otherwise from an image list. Upright captions are left to the
 * system's text drawing, while turned ones are measured, placed and underlined by hand.
 */
#include "bars/manager/XPBarDrawing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bars/manager/XPBarRoutines.h"

namespace xpbars {

namespace {

// The caption without marks and the index (in the plain text) of the marked letter, -1 for none.
std::string PlainWithMark(std::string_view caption, int& mark) {
  std::string plain;
  mark = -1;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // A doubled mark yields one literal "&", and only the first single mark counts. "Save &&
    // E&xit" becomes "Save & Exit" with mark 8, the x. A lone "&" at the very end is kept as text.
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && mark < 0) mark = static_cast<int>(plain.size());
    }
    plain += caption[i];
  }
  return plain;
}

}  // namespace

// Follows the same order of choice as DrawBarItemGlyph, so the space measured fits the picture
// drawn. An index out of range, such as -1, gives (0, 0).
gui::TSize BarItemGlyphSize(const gui::TBitmap* glyph, gui::TCustomImageList* images, int index) {
  if (glyph && !glyph->Empty()) return {glyph->Width(), glyph->Height()};
  if (images && index >= 0 && index < images->Count()) return {images->Width(), images->Height()};
  return {0, 0};
}

void DrawBarItemGlyph(gui::HDC dc, const gui::TRect& r, const gui::TBitmap* glyph, gui::TCustomImageList* images,
                      int index, TBarGlyphLook look) {
  const bool disabled = look == TBarGlyphLook::glDisabled;
  if (glyph && !glyph->Empty()) {
    // Works on a copy, as the silhouette below overwrites pixels that the caller's bitmap must
    // keep.
    gui::TBitmap picture;
    picture.Assign(glyph);
    picture.SetTransparent(true);
    if (disabled) {
      // The silhouette of the picture's non-transparent pixels in the button-shadow colour.
      const gui::TColor key = picture.TransparentColor();
      const gui::COLORREF shadow = gui::GetSysColor(::COLOR_BTNSHADOW);
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
          if (picture.Canvas().Pixel(x, y) != key) picture.Canvas().SetPixel(x, y, shadow);
    }
    gui::TCanvas canvas;
    canvas.SetHandle(dc);
    if (r.Width() == picture.Width() && r.Height() == picture.Height())
      canvas.Draw(r.Left, r.Top, &picture);
    else
      canvas.StretchDraw(r, &picture);
    // The DC belongs to the caller, so it is detached before the local canvas is destroyed.
    canvas.SetHandle(nullptr);
    return;
  }
  if (!images || index < 0 || index >= images->Count()) return;
  if (r.Width() == images->Width() && r.Height() == images->Height()) {
    images->DrawToDC(dc, r.Left, r.Top, index, !disabled);
    return;
  }
  // Scaled: drawn at its size into a bitmap of the background, then stretched.
  gui::HDC mem = gui::CreateCompatibleDC(dc);
  gui::HBITMAP bmp = gui::CreateCompatibleBitmap(dc, images->Width(), images->Height());
  gui::HGDIOBJ old = gui::SelectObject(mem, bmp);
  // The background is copied in first so that the image's transparent parts show it after
  // stretching.
  gui::BitBlt(mem, 0, 0, images->Width(), images->Height(), dc, r.Left, r.Top, gui::SRCCOPY);
  images->DrawToDC(mem, 0, 0, index, !disabled);
  gui::StretchBlt(dc, r.Left, r.Top, r.Width(), r.Height(), mem, 0, 0, images->Width(), images->Height(), gui::SRCCOPY);
  // A bitmap cannot be deleted properly while selected into a DC, so the old one goes back first.
  gui::SelectObject(mem, old);
  gui::DeleteObject(bmp);
  gui::DeleteDC(mem);
}

void DrawArrow(gui::HDC dc, gui::TPoint c, int size, TArrowDirection direction, gui::COLORREF color) {
  if (size <= 0) return;
  // With size 4, n is 3: a down arrow's base runs from X - 3 to X + 3, 7 pixels, at Y - 1, and its
  // tip lies at Y + 2. The n / 2 shift centres the triangle on the point.
  const int n = size - 1;
  std::vector<gui::TPoint> p;
  switch (direction) {
    case TArrowDirection::adDown: p = {{c.X - n, c.Y - n / 2}, {c.X + n, c.Y - n / 2}, {c.X, c.Y - n / 2 + n}}; break;
    case TArrowDirection::adUp: p = {{c.X - n, c.Y + n / 2}, {c.X + n, c.Y + n / 2}, {c.X, c.Y + n / 2 - n}}; break;
    case TArrowDirection::adRight: p = {{c.X - n / 2, c.Y - n}, {c.X - n / 2, c.Y + n}, {c.X - n / 2 + n, c.Y}}; break;
    case TArrowDirection::adLeft: p = {{c.X + n / 2, c.Y - n}, {c.X + n / 2, c.Y + n}, {c.X + n / 2 - n, c.Y}}; break;
  }
  gui::HBRUSH brush = gui::CreateSolidBrush(color);
  // The outline has the fill's colour, so the border pixels count as part of the triangle.
  gui::HPEN pen = gui::CreatePen(gui::PS_SOLID, 1, color);
  gui::HGDIOBJ oldBrush = gui::SelectObject(dc, brush);
  gui::HGDIOBJ oldPen = gui::SelectObject(dc, pen);
  gui::Polygon(dc, p.data(), static_cast<int>(p.size()));
  gui::SelectObject(dc, oldPen);
  gui::SelectObject(dc, oldBrush);
  gui::DeleteObject(pen);
  gui::DeleteObject(brush);
}

void DrawHighlightFrame(gui::HDC dc, const gui::TRect& r) { gui::FrameRect(dc, r, gui::GetSysColorBrush(::COLOR_HIGHLIGHT)); }

void DrawFramedRect(gui::HDC dc, const gui::TRect& r, gui::HBRUSH frame, gui::HBRUSH fill) {
  gui::FrameRect(dc, r, frame);
  const gui::TRect inner = ::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  // A rectangle two pixels or less across has no inside left and gets the frame alone.
  if (!inner.IsEmpty()) gui::FillRect(dc, inner, fill);
}

int CaptionWidth(gui::HDC dc, std::string_view caption) {
  gui::TSize size;
  gui::GetTextExtentPoint32(dc, RemoveAmpersands(caption), size);
  return size.cx;
}

void DrawItemText(gui::HDC dc, std::string_view caption, const gui::TRect& r, gui::COLORREF color, bool rotated,
                  bool centered) {
  gui::SetBkMode(dc, gui::TRANSPARENT);
  gui::SetTextColor(dc, color);
  if (!rotated) {
    gui::TRect box = r;
    // DrawText handles the access marks itself, so the caption is passed unstripped.
    gui::DrawText(dc, std::string(caption), box,
                  gui::DT_SINGLELINE | gui::DT_VCENTER | (centered ? gui::DT_CENTER : gui::DT_LEFT));
    return;
  }
  // Turned by -90 degrees: the text runs down from the top, its baseline on the left of the line.
  int mark = -1;
  const std::string plain = PlainWithMark(caption, mark);
  gui::TTextMetric tm{};
  gui::GetTextMetrics(dc, tm);
  gui::TSize whole;
  gui::GetTextExtentPoint32(dc, plain, whole);
  // The font in the DC must already be the turned one. The text's line extends to the left of x,
  // so in a box from 0 to 24 with a text height of 16, x is 20 and the line fills 4 to 20,
  // centred.
  const int x = (r.Left + r.Right + tm.tmHeight) / 2;
  const int y = centered ? (r.Top + r.Bottom - whole.cx) / 2 : r.Top;
  gui::ExtTextOut(dc, x, y, gui::ETO_CLIPPED, &r, plain);
  if (mark < 0) return;
  gui::TSize before, letter;
  gui::GetTextExtentPoint32(dc, plain.substr(0, static_cast<std::size_t>(mark)), before);
  gui::GetTextExtentPoint32(dc, plain.substr(static_cast<std::size_t>(mark), 1), letter);
  // The baseline lies one ascent to the left of x, and the underline one pixel beyond it: x 20 and
  // ascent 13 give 6. It runs down from the end of the text before the marked letter for that
  // letter's width.
  const int ux = x - tm.tmAscent - 1;
  gui::HPEN pen = gui::CreatePen(gui::PS_SOLID, 1, color);
  gui::HGDIOBJ old = gui::SelectObject(dc, pen);
  gui::MoveToEx(dc, ux, y + before.cx, nullptr);
  gui::LineTo(dc, ux, y + before.cx + letter.cx);
  gui::SelectObject(dc, old);
  gui::DeleteObject(pen);
}

}  // namespace xpbars
