/*
 * Copies pixels between bitmaps, streams and flat 32-bit buffers, and resamples one buffer into
 * another. Filtering two bitmaps loads the source into a buffer, runs the filter's kernel step
 * into a zeroed buffer of the target's size, and writes that back. The averaging filter only
 * chooses a kernel size and weights; the convolution does the pixel work. The target's size must
 * be set beforehand, because it fixes the scale.
 */
#include "common/RT_BitmapDIBits.h"

#include <algorithm>
#include <cstring>

#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"
#include "platform/RT_MemoryStream.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Winapi.h"

namespace {

// Loading and saving share this header, so the row order survives a round trip: a positive height
// means bottom-up rows. At 32 bits a row needs no padding, which lets the flat array serve as the
// DIB memory.
gui::TBitmapInfoHeader HeaderFor(int32_t width, int32_t height) {
  gui::TBitmapInfoHeader header;
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = gui::BI_RGB;
  header.biSizeImage = static_cast<gui::DWORD>(width) * static_cast<gui::DWORD>(height) * 4;
  return header;
}

// The target must not be 0. Shrinking 100 to 30 gives 3.33, so 3; enlarging gives 0 or 1, and both
// become 1.
int32_t KernelSize(int32_t source, int32_t target) {
  const int64_t size = RoundHalfEven(static_cast<double>(source) / static_cast<double>(target));
  return size < 2 ? 1 : static_cast<int32_t>(size);
}

}  // namespace

TBitmapDIBits::TBitmapDIBits(gui::TBitmap& bitmap) { LoadBitmap(bitmap); }

TBitmapDIBits::TBitmapDIBits(int32_t width, int32_t height) { SetSize(width, height); }

void TBitmapDIBits::SetSize(int32_t width, int32_t height) {
  // Clamped before the casts below, where a negative size would turn into a huge unsigned count.
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FARGBArray.assign(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0);
}

void TBitmapDIBits::LoadBitmap(gui::TBitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
    SetSize(0, 0);
    return;
  }
  SetSize(bitmap.Width(), bitmap.Height());
  gui::TBitmapInfoHeader header = HeaderFor(FWidth, FHeight);
  // Success means every row was copied. On failure the buffer already has the new size and its old
  // pixels are gone.
  if (gui::GetDIBits(nullptr, bitmap.Handle(), 0, static_cast<gui::UINT>(FHeight), FARGBArray.data(), header,
                     gui::DIB_RGB_COLORS) != FHeight)
    throw Exception("Cannot read the pixels of a bitmap of " + std::to_string(FWidth) + " x " +
                    std::to_string(FHeight));
}

void TBitmapDIBits::SaveBitmap(gui::TBitmap& bitmap) const {
  bitmap.SetPixelFormat(gui::TPixelFormat::pf32bit);
  bitmap.SetSize(FWidth, FHeight);
  // Comes after the resize, so an empty buffer also empties the bitmap.
  if (FWidth == 0 || FHeight == 0) return;
  const gui::TBitmapInfoHeader header = HeaderFor(FWidth, FHeight);
  if (gui::SetDIBits(nullptr, bitmap.Handle(), 0, static_cast<gui::UINT>(FHeight), FARGBArray.data(), header,
                     gui::DIB_RGB_COLORS) != FHeight)
    throw Exception("Cannot write the pixels of a bitmap of " + std::to_string(FWidth) + " x " +
                    std::to_string(FHeight));
}

void TBitmapDIBits::LoadDIBits(const TBitmapDIBits& source) { *this = source; }

void TBitmapDIBits::SaveDIBits(TBitmapDIBits& target) const { target = *this; }

void TBitmapDIBits::LoadStream(TMemoryStream& stream) {
  // Cuts or extends the stream to exactly the pixel bytes. The copy starts at the stream's memory,
  // whatever its position.
  stream.SetSize(static_cast<int64_t>(ByteCount()));
  if (!FARGBArray.empty()) std::memcpy(FARGBArray.data(), stream.Memory(), ByteCount());
}

void TBitmapDIBits::SaveStream(TMemoryStream& stream) const {
  stream.Write(FARGBArray.data(), static_cast<int64_t>(ByteCount()));
}

void TImageFilter::Interpolate(gui::TBitmap& sourceBMP, gui::TBitmap& targetBMP) {
  const TBitmapDIBits source(sourceBMP);
  TBitmapDIBits target(targetBMP.Width(), targetBMP.Height());
  Kernel(source, target);
  target.SaveBitmap(targetBMP);
}

void TImageFilter::Interpolate(const TBitmapDIBits& sourceBits, TBitmapDIBits& targetBits) {
  Kernel(sourceBits, targetBits);
}

void TBilinearFilter::Kernel(const TBitmapDIBits& source, TBitmapDIBits& target) {
  // Also keeps KernelSize from dividing by zero; the target keeps its pixels.
  if (source.Width() <= 0 || source.Height() <= 0 || target.Width() <= 0 || target.Height() <= 0) return;
  const int32_t kx = KernelSize(source.Width(), target.Width());
  const int32_t ky = KernelSize(source.Height(), target.Height());
  const std::vector<int32_t> weights(static_cast<std::size_t>(kx) * static_cast<std::size_t>(ky), 1);
  Convolve(source, target, 0, kx * ky, ky, kx, weights);
}

void Convolve(const TBitmapDIBits& source, TBitmapDIBits& target, int32_t bias, int32_t divisor,
              int32_t kernelHeight, int32_t kernelWidth, const std::vector<int32_t>& kernel) {
  const int32_t sw = source.Width(), sh = source.Height(), tw = target.Width(), th = target.Height();
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || kernelHeight <= 0 || kernelWidth <= 0) return;
  if (kernel.size() < static_cast<std::size_t>(kernelHeight) * static_cast<std::size_t>(kernelWidth))
    throw Exception("The convolution kernel holds fewer than " + std::to_string(kernelHeight) + " x " +
                             std::to_string(kernelWidth) + " weights");
  if (divisor == 0) divisor = 1;
  const double xScale = static_cast<double>(sw) / tw, yScale = static_cast<double>(sh) / th;
  const uint32_t* pixels = source.Pixels();
  uint32_t* out = target.Pixels();
  auto channel = [&](int64_t sum) {
    // The division drops the fraction before the bias is added; negative results end at 0.
    const int64_t value = sum / divisor + bias;
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 255));
  };
  for (int32_t y = 0; y < th; ++y) {
    const int64_t sy = RoundHalfEven(yScale * y);
    for (int32_t x = 0; x < tw; ++x) {
      const int64_t sx = RoundHalfEven(xScale * x);
      int64_t blue = 0, green = 0, red = 0;
      for (int32_t i = 0; i < kernelHeight; ++i) {
        // Repeats the edge row. Clamping matters even for a 1 x 1 kernel: enlarging 3 to 7, the
        // last anchor is round(2.57) = 3, one past index 2.
        const int64_t row = std::min<int64_t>(sy + i, sh - 1);
        for (int32_t j = 0; j < kernelWidth; ++j) {
          const int64_t column = std::min<int64_t>(sx + j, sw - 1);
          const uint32_t pixel = pixels[column + row * sw];
          // Held in 64 bits so that a negative weight stays negative when multiplied by the
          // unsigned channel value.
          const int64_t weight = kernel[static_cast<std::size_t>(i) * kernelWidth + j];
          blue += weight * (pixel & 0xFF);
          green += weight * ((pixel >> 8) & 0xFF);
          red += weight * ((pixel >> 16) & 0xFF);
        }
      }
      out[x + static_cast<std::size_t>(y) * tw] = channel(blue) | channel(green) << 8 | channel(red) << 16;
    }
  }
}
