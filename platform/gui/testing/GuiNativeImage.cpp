// The read-back of what a native window shows.
#include <QtGui/QPixmap>

#include "platform/gui/qt/QtPrivate.h"
#include "platform/gui/testing/GuiTesting.h"

namespace gui::test {

std::unique_ptr<TBitmap> GetNativeWindowImage(HWND hwnd) {
  detail::Window* w = detail::Win(hwnd);
  // A handle without a native window, or a native window without a screen, ends in nullptr.
  QWindow* q = w ? detail::NativeWindowOf(*w) : nullptr;
  if (!q || !q->screen()) return nullptr;
  // This format has four bytes per pixel, which the row copy below relies on.
  const QImage image = q->screen()->grabWindow(q->winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return nullptr;
  auto bmp = std::make_unique<TBitmap>(image.width(), image.height(), TPixelFormat::pf32bit);
  detail::TSurface d = detail::Bitmap(bmp->Handle())->Surface();
  // Copied row by row because QImage may pad its rows; 100 pixels take 400 bytes.
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(d.Row(y), image.constScanLine(y), 4 * static_cast<std::size_t>(image.width()));
  return bmp;
}

}  // namespace gui::test
