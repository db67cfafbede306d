/*
 * Loads a 32-bit icon, keeps its bytes for saving and draws it with per-pixel alpha.
 * LoadFromStream is the way in for both files and the stored Data property: it reads the directory
 * and entry, has CheckIconImage validate the image, then builds a premultiplied DIB. Only after
 * that does it replace the kept bytes, the bitmap and the icon size. Saving writes the kept bytes
 * back, while painting works from the bitmap alone. SetBounds imposes the icon's size, so the size
 * fields must be set before it is called.
 */
#include "xp/XPIcon.h"

#include <cstring>
#include <vector>

#include "platform/FileModes.h"
#include "platform/Streams.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace {

constexpr int kDirectorySize = 6;
constexpr int kEntrySize = 16;
// Counted from the start of the entry, so the byte count sits at 6 + 8 = 14 in the icon data.
constexpr int kEntryByteCountOffset = 8;
constexpr uint32_t kMinHeaderSize = 40;
constexpr int32_t kMaxIconSide = 4096;

// Little-endian whatever the machine's own order. The top byte is cast before the shift because
// 128 or more moved up 24 bits does not fit a signed int.
uint32_t IconUInt32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int32_t IconInt32(const uint8_t* p) { return static_cast<int32_t>(IconUInt32(p)); }
uint16_t IconUInt16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

[[noreturn]] void RaiseIconError(const std::string& reason) { throw EReadError("Error reading icon: " + reason); }

// The header of the image bytes, checked against what the entry announced; the pixels begin at
// the header's size. Raises EReadError naming the first fault.
TBitmapInfoHeader CheckIconImage(const std::vector<uint8_t>& image) {
  // Has to come first: the fields below are read at fixed offsets, up to byte 31.
  if (image.size() < kMinHeaderSize)
    RaiseIconError("the image has " + std::to_string(image.size()) + " bytes, fewer than a 40-byte bitmap header");
  const uint8_t* p = image.data();
  TBitmapInfoHeader h;
  h.biSize = IconUInt32(p);
  h.biWidth = IconInt32(p + 4);
  h.biHeight = IconInt32(p + 8);
  h.biPlanes = IconUInt16(p + 12);
  h.biBitCount = IconUInt16(p + 14);
  // The header size is also where the pixels start, so a value beyond the image would put
  // LoadFromStream's pixel pointer outside the buffer.
  if (h.biSize < kMinHeaderSize || h.biSize > image.size())
    RaiseIconError("the bitmap header size " + std::to_string(h.biSize) + " is not between 40 and the image's " +
                   std::to_string(image.size()) + " bytes");
  if (h.biBitCount != 32)
    RaiseIconError("the image has " + std::to_string(h.biBitCount) + " bits per pixel; only 32 are supported");
  // An icon's header counts the colour rows and the mask rows together: a 32 x 32 icon announces a
  // height of 64.
  const int32_t halfHeight = h.biHeight / 2;
  if (h.biWidth < 1 || h.biWidth > kMaxIconSide || halfHeight < 1 || halfHeight > kMaxIconSide)
    RaiseIconError("the image size " + std::to_string(h.biWidth) + " x " + std::to_string(halfHeight) +
                   " is outside 1 .. " + std::to_string(kMaxIconSide));
  // Computed in 64 bits so the product cannot wrap. A 32 x 32 icon with a 40-byte header needs 40
  // + 4 * 32 * 32 = 4136 bytes; mask rows are not demanded.
  const uint64_t needed = h.biSize + 4ull * static_cast<uint64_t>(h.biWidth) * static_cast<uint64_t>(halfHeight);
  if (needed > image.size())
    RaiseIconError("the image has " + std::to_string(image.size()) + " bytes, fewer than the " +
                   std::to_string(needed) + " its header and pixels need");
  h.biCompression = 0;
  // The DIB is created from this header, so it must describe the colour rows alone. The height
  // stays positive, which keeps the rows bottom-up as in the icon and lets the pixels be converted
  // in order.
  h.biHeight = halfHeight;
  h.biSizeImage = static_cast<DWORD>(4ull * static_cast<uint64_t>(h.biWidth) * static_cast<uint64_t>(halfHeight));
  h.biXPelsPerMeter = IconInt32(p + 24);
  h.biYPelsPerMeter = IconInt32(p + 28);
  return h;
}

}  // namespace

TXPIcon::TXPIcon(TComponent* owner) : TGraphicControl(owner), FBitmap(std::make_unique<TBitmap>()) {
  ControlStyle |= csDisplayDragImage;
  FWidth = 16;
  FHeight = 16;
}

TXPIcon::~TXPIcon() = default;

void TXPIcon::LoadFromStream(TStream& stream) {
  const int64_t available = stream.GetSize() - stream.Position();
  if (available <= 0) return;
  uint8_t head[kDirectorySize + kEntrySize];
  if (available < static_cast<int64_t>(sizeof head))
    RaiseIconError("the stream has " + std::to_string(available) + " bytes, fewer than the icon directory and entry");
  stream.ReadBuffer(head, sizeof head);
  const uint32_t byteCount = IconUInt32(head + kDirectorySize + kEntryByteCountOffset);
  // The count is checked against what the stream holds before anything is allocated for it.
  if (byteCount > static_cast<uint64_t>(available) - sizeof head)
    RaiseIconError("the entry announces " + std::to_string(byteCount) + " image bytes but the stream holds " +
                   std::to_string(available - static_cast<int64_t>(sizeof head)));
  std::vector<uint8_t> image(byteCount);
  stream.ReadBuffer(image.data(), byteCount);
  const TBitmapInfoHeader header = CheckIconImage(image);

  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, header, nullptr, &bits);
  ReleaseDC(nullptr, screen);
  if (!dib || !bits) {
    if (dib) DeleteObject(dib);
    throw EOutOfResources("Out of system resources");
  }
  // Straight colour to premultiplied: each colour byte becomes alpha * byte / 255, truncated.
  const uint8_t* src = image.data() + IconUInt32(image.data());
  auto* dst = static_cast<uint8_t*>(bits);
  const std::size_t pixels = static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(header.biHeight);
  for (std::size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = src + 4 * i;
    uint8_t* d = dst + 4 * i;
    const unsigned alpha = s[3];
    // With alpha 128 a byte of 200 becomes 128 * 200 / 255 = 100.
    d[0] = static_cast<uint8_t>(alpha * s[0] / 255);
    d[1] = static_cast<uint8_t>(alpha * s[1] / 255);
    d[2] = static_cast<uint8_t>(alpha * s[2] / 255);
    d[3] = s[3];
  }

  // The control's own state changes only from here on, after the checks and the DIB creation that
  // can raise.
  FData.Clear();
  FData.WriteBuffer(head, sizeof head);
  FData.WriteBuffer(image.data(), static_cast<int64_t>(image.size()));
  FData.SetPosition(0);
  FBitmap->SetHandle(dib);
  FIconWidth = header.biWidth;
  FIconHeight = header.biHeight;
  // Takes the size from FIconWidth and FIconHeight, not from these arguments, so both are assigned
  // first.
  SetBounds(FLeft, FTop, FIconWidth, FIconHeight);
  Invalidate();
}

void TXPIcon::SaveToStream(TStream& stream) {
  if (FData.Size() > 0) stream.WriteBuffer(FData.Memory(), FData.Size());
  FData.SetPosition(0);
}

void TXPIcon::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, static_cast<uint16_t>(fmOpenRead | fmShareDenyWrite));
  LoadFromStream(file);
}

void TXPIcon::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

void TXPIcon::DefineProperties(TFiler& filer) {
  TGraphicControl::DefineProperties(filer);
  // Always defined as having data. A control never loaded writes no bytes, and LoadFromStream
  // returns at once for an empty stream.
  filer.DefineBinaryProperty("Data", [this](TStream& s) { LoadFromStream(s); }, [this](TStream& s) { SaveToStream(s); },
                             true);
}

void TXPIcon::SetBounds(int left, int top, int, int) {
  TGraphicControl::SetBounds(left, top, FIconWidth, FIconHeight);
}

void TXPIcon::PaintTo(TCanvas& canvas, int left, int top) {
  if (!FBitmap->Empty()) {
    TBlendFunction blend;
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    // AC_SRC_ALPHA expects colour already multiplied by alpha, which is why LoadFromStream
    // converts the pixels.
    AlphaBlend(canvas.Handle(), left, top, FIconWidth, FIconHeight, FBitmap->Canvas().Handle(), 0, 0, FIconWidth,
               FIconHeight, blend);
  }
  DrawDesignTimeFrame(this);
}

void TXPIcon::Paint() { PaintTo(Canvas(), 0, 0); }
