// The stock icons (warning, error, information, question, shield, application), drawn with Qt's
// painter at the size asked for.
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

#include "platform/gui/qt/QtPrivate.h"

namespace gui {

// Draws the picture into a premultiplied image with Qt, then copies it into a colour bitmap and
// derives the mask from its alpha. Shapes are given as fractions of the size, so one description
// serves 8 to 256 pixels.
HICON CreateStockIcon(TStockIcon kind, int size) {
  using namespace detail;
  size = std::clamp(size, 8, 256);
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read below.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QFont f(QString::fromStdString(MapFontFamily("Tahoma")));
    f.setBold(true);
    // At size 32 the mark is 19 pixels high; at size 8 the fraction would give 4, so the minimum
    // of 6 applies.
    f.setPixelSize(std::max(6, static_cast<int>(s * 0.6)));
    p.setFont(f);
    // Shared by the icons whose mark is a letter in a disc. The outline is a darker shade of the
    // fill, 1 pixel wide up to size 32 and 8 pixels at 256.
    auto disc = [&](QColor c, const QString& mark) {
      p.setPen(QPen(c.darker(140), std::max(1.0, s / 32)));
      p.setBrush(c);
      p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
      p.setPen(Qt::white);
      p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, mark);
    };
    switch (kind) {
      case TStockIcon::Warning: {
        QPainterPath tri;
        tri.moveTo(s * 0.5, s * 0.06);
        tri.lineTo(s * 0.96, s * 0.92);
        tri.lineTo(s * 0.04, s * 0.92);
        tri.closeSubpath();
        p.setPen(QPen(QColor(160, 120, 0), std::max(1.0, s / 32)));
        p.setBrush(QColor(255, 200, 0));
        p.drawPath(tri);
        p.setPen(Qt::black);
        // The text box runs from 0.2 to 0.95 of the height, which centres the mark at 0.575, in
        // the broader part of the triangle.
        p.drawText(QRectF(0, s * 0.2, s, s * 0.75), Qt::AlignCenter, QStringLiteral("!"));
        break;
      }
      case TStockIcon::Error: {
        p.setPen(QPen(QColor(140, 0, 0), std::max(1.0, s / 32)));
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
        // The cross is drawn as two lines, not as text, so it does not depend on the font.
        p.setPen(QPen(Qt::white, std::max(1.5, s / 10), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
        break;
      }
      case TStockIcon::Information: disc(QColor(30, 90, 200), QStringLiteral("i")); break;
      case TStockIcon::Question: disc(QColor(30, 90, 200), QStringLiteral("?")); break;
      case TStockIcon::Shield: {
        QPainterPath sh;
        sh.moveTo(s * 0.5, s * 0.04);
        sh.lineTo(s * 0.9, s * 0.18);
        // The right side curves down to the tip and the left side climbs back with mirrored
        // control points.
        sh.cubicTo(s * 0.9, s * 0.6, s * 0.7, s * 0.82, s * 0.5, s * 0.96);
        sh.cubicTo(s * 0.3, s * 0.82, s * 0.1, s * 0.6, s * 0.1, s * 0.18);
        sh.closeSubpath();
        p.setPen(QPen(QColor(20, 50, 120), std::max(1.0, s / 32)));
        p.setBrush(QColor(40, 100, 210));
        p.drawPath(sh);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 210, 0));
        p.drawRect(QRectF(s * 0.5, s * 0.2, s * 0.3, s * 0.3));
        p.drawRect(QRectF(s * 0.2, s * 0.5, s * 0.3, s * 0.3));
        break;
      }
      case TStockIcon::Application: {
        p.setPen(QPen(QColor(60, 60, 60), std::max(1.0, s / 32)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.08, s * 0.12, s * 0.84, s * 0.76));
        p.setBrush(QColor(40, 100, 210));
        // The title band is painted over the top of the white window, so it has to come second.
        p.drawRect(QRectF(s * 0.08, s * 0.12, s * 0.84, s * 0.16));
        break;
      }
    }
  }
  auto icon = std::make_unique<GdiIcon>();
  icon->color = std::make_unique<GdiBitmap>(size, size, 32, false);
  icon->mask = std::make_unique<GdiBitmap>(size, size, 1, false);
  TSurface c = icon->color->Surface(), m = icon->mask->Surface();
  for (int y = 0; y < size; ++y) {
    // Both sides hold 4 bytes per pixel, so rows are copied whole, one at a time because their
    // strides may differ.
    std::memcpy(c.Row(y), img.constScanLine(y), static_cast<std::size_t>(size) * 4);
    // The mask is white where the picture is fully transparent and black elsewhere; a faint edge
    // pixel with alpha 1 already counts as part of the icon.
    for (int x = 0; x < size; ++x) m.Row(y)[x] = (c.Row(y)[x] >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
  }
  icon->hasAlpha = true;
  // The icon list takes over the record, and the caller gets its handle.
  return AddIcon(std::move(icon));
}

}  // namespace gui
