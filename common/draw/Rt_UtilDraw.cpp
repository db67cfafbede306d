// The drawing routines of the Rt_Util module.
#include "common/Rt_UtilDraw.h"

#include <algorithm>

#include "common/Rt_Util.h"

using namespace gui;

void DrawDiagonalHatch(TCanvas& canvas, const TRect& rect, TColor color) {
  if (rect.IsEmpty()) return;
  const TColor penColor = canvas.Pen().Color();
  const TPenStyle penStyle = canvas.Pen().Style();
  const int penWidth = canvas.Pen().Width();
  TBrush brush;
  brush.Assign(&canvas.Brush());
  canvas.Pen().SetColor(color);
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetWidth(1);
  auto line = [&](int x, int y) {
    // Up and to the right until the line leaves the rectangle (LineTo leaves its end pixel).
    const int length = std::min(rect.Right - x, y - rect.Top + 1);
    if (length <= 0) return;
    canvas.MoveTo(x, y);
    canvas.LineTo(x + length, y - length);
  };
  const int bottom = rect.Bottom - 1;
  for (int y = bottom; y >= rect.Top; y -= 8) line(rect.Left, y);
  for (int x = rect.Left + 8; x < rect.Right; x += 8) line(x, bottom);
  canvas.Pen().SetColor(penColor);
  canvas.Pen().SetStyle(penStyle);
  canvas.Pen().SetWidth(penWidth);
  canvas.Brush().Assign(&brush);
}

// An alignment of 1 means right and 2 centred; other values leave the text at the left. The text
// keeps 2 pixels from both sides, and DT_NOPREFIX shows an "&" as itself instead of underlining
// the next letter.
void DrawTextInRect(TCanvas& canvas, const TRect& rect, TColor color, int alignment, std::string_view text) {
  const TColor fontColor = canvas.Font().Color();
  const TBrushStyle brushStyle = canvas.Brush().Style();
  canvas.Font().SetColor(color);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  TRect r = Rect(rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom);
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (alignment == 1) flags |= DT_RIGHT;
  else if (alignment == 2) flags |= DT_CENTER;
  DrawText(canvas.Handle(), text, r, flags);
  canvas.Font().SetColor(fontColor);
  canvas.Brush().SetStyle(brushStyle);
}

// Gives up the folders nearest the root first, then the drive, until the text fits.
// "C:\one\two\f.txt" goes through "C:\...\two\f.txt", "C:\...\f.txt" and "...\f.txt" to "f.txt".
// The file name itself is not cut, so the result can still be wider than asked.
std::string ShortenPathToWidth(std::string_view path, TCanvas& canvas, int width) {
  const char sep = path.find('\\') != std::string_view::npos ? '\\' : '/';
  const std::size_t last = path.rfind(sep);
  // Without a folder, or with only the root's separator before the name, there is nothing to
  // shorten.
  if (last == std::string_view::npos || last == 0) return std::string(path);
  std::string folder(path.substr(0, last + 1)), file(path.substr(last + 1)), drive;
  const std::size_t colon = folder.find(':');
  if (colon != std::string::npos) {
    std::size_t end = colon + 1;
    while (end < folder.size() && folder[end] == sep) ++end;
    drive = folder.substr(0, colon + 1);           // without its trailing separators
    folder = std::string(1, sep) + folder.substr(end);
  }
  const std::string dots = "...";
  const std::string sepDotsSep = std::string(1, sep) + dots + sep, dotsSep = dots + sep;
  auto text = [&] { return drive + folder + file; };
  while ((!drive.empty() || !folder.empty()) && canvas.TextWidth(text()) > width) {
    if (folder == sepDotsSep) {
      drive.clear();
      folder = dotsSep;
    } else if (!folder.empty()) {
      std::size_t pos = 0;
      std::string prefix;
      if (folder[0] == sep) {
        prefix = std::string(1, sep);
        pos = 1;
      }
      // Dots left by an earlier pass are skipped, so that this pass drops the next real folder
      // name instead of replacing the dots by themselves.
      if (folder.compare(pos, dotsSep.size(), dotsSep) == 0) pos += dotsSep.size();
      const std::size_t next = folder.find(sep, pos);
      const std::string rest = next == std::string::npos ? std::string() : folder.substr(next + 1);
      if (pos >= folder.size()) {
        // No folder name is left to give way (only dots, or the root's separator): the folders go,
        // and with the root's separator the drive too, which would otherwise read as a relative path.
        if (folder == std::string(1, sep)) drive.clear();
        folder.clear();
      } else {
        folder = prefix + dotsSep + rest;
      }
    } else {
      drive.clear();
    }
  }
  return text();
}

void BlendBitmapWithColor(TBitmap& bitmap, TColor color, double factor) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit)
    throw EInvalidGraphicOperation("BlendBitmapWithColor needs a 32-bit bitmap");
  if (bitmap.Empty()) return;
  TPixelView32 view;
  view.Bits = static_cast<uint8_t*>(bitmap.ScanLine(0));
  view.Width = bitmap.Width();
  view.Height = bitmap.Height();
  // The stride is measured between the first two rows, so it comes out negative when rows are
  // stored bottom-up. A single row has no second one to measure against, hence 4 bytes per pixel.
  view.Stride = bitmap.Height() > 1 ? static_cast<uint8_t*>(bitmap.ScanLine(1)) - view.Bits : std::ptrdiff_t{bitmap.Width()} * 4;
  BlendBitmapWithColor(view, color, factor);
  bitmap.Changed();
}
