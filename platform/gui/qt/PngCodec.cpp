// PNG images through Qt's image reader and writer.
#include <QtCore/QBuffer>

#include <cstring>

#include "platform/gui/qt/QtPrivate.h"

namespace gui::detail {

// Converts between PNG data in memory and packed 32-bit pixels by way of QImage. Decoding asks
// about alpha before the conversion, because the converted format always has an alpha channel, and
// leaves the result untouched when the data cannot be read.
bool DecodePng(const uint8_t* data, std::size_t size, bool premultiplied, TDecodedImage& out) {
  QImage q = QImage::fromData(data, static_cast<int>(size), "PNG");
  if (q.isNull()) return false;
  out.hasAlpha = q.hasAlphaChannel();
  q = q.convertToFormat(premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
  out.width = q.width();
  out.height = q.height();
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width], q.constScanLine(y), static_cast<std::size_t>(out.width) * 4);
  return true;
}

bool EncodePng(const uint32_t* pixels, int width, int height, bool hasAlpha, std::vector<uint8_t>& out) {
  // Wraps the caller's pixels without copying, with rows of exactly width * 4 bytes; they must
  // stay valid until save returns.
  const QImage q(reinterpret_cast<const uchar*>(pixels), width, height, width * 4,
                 hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!q.save(&buffer, "PNG")) return false;
  out.assign(bytes.constData(), bytes.constData() + bytes.size());
  return true;
}

}  // namespace gui::detail
