/*
 * CaptureDesktop joins the geometries of the screens into one rectangle, sizes the picture to it
 * and copies a grab of each screen to its place. It returns false, with the picture untouched,
 * unless the application runs on the xcb platform and has screens.
 */
#include "platform/gui/qt/QtPrivate.h"
#include <QtGui/QPixmap>

#include <algorithm>
#include <cstring>

#include "platform/gui/ScreenCapture.h"

namespace gui {

bool CaptureDesktop(TBitmap& picture) {
  if (!QCoreApplication::instance() || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return false;
  QRect all;
  for (QScreen* screen : screens) all = all.united(screen->geometry());
  if (all.isEmpty()) return false;
  picture.SetPixelFormat(TPixelFormat::pf32bit);
  picture.SetSize(all.width(), all.height());
  // Areas that no screen covers, or whose grab came back empty, stay zero.
  for (int y = 0; y < all.height(); ++y) std::memset(picture.ScanLine(y), 0, 4 * static_cast<size_t>(all.width()));
  for (QScreen* screen : screens) {
    const QRect g = screen->geometry();
    const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const int rows = std::min(image.height(), g.height());
    const int columns = std::min(image.width(), g.width());
    for (int y = 0; y < rows; ++y) {
      // With screens at x = -1280 and x = 0, all.x() is -1280 and the second screen starts at
      // column 1280.
      auto* row = static_cast<uint32_t*>(picture.ScanLine(g.y() - all.y() + y)) + (g.x() - all.x());
      std::memcpy(row, image.constScanLine(y), 4 * static_cast<size_t>(columns));
    }
  }
  return true;
}

}  // namespace gui
