// 32-bit pixel buffers and the resampling filter that makes preview images.
//
// TBitmapDIBits holds width x height 32-bit pixels in one flat array in bottom-up device-independent
// order: element x + y x width is column x of row y, row 0 being the bottom row of the picture; a
// pixel is the 32-bit value of a 32-bit DIB pixel (blue in the low byte, then green, red and the
// fourth byte). Pixel access has no bounds checks: callers stay inside the buffer. Buffers and
// filters are not shared between threads.
#pragma once

#include <cstdint>
#include <vector>

namespace gui {
class TBitmap;
}
class TMemoryStream;

class TBitmapDIBits {
 public:
  TBitmapDIBits() = default;
  // Loads the bitmap's pixels.
  explicit TBitmapDIBits(gui::TBitmap& bitmap);
  // All pixels zero.
  TBitmapDIBits(int32_t width, int32_t height);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // Resizes the array to width x height pixels (zero); the contents are not kept in place.
  // Negative sizes count as 0.
  void SetSize(int32_t width, int32_t height);

  uint32_t Get_ARGBItem(int32_t x, int32_t y) const { return FARGBArray[Index(x, y)]; }
  void Set_ARGBItem(int32_t x, int32_t y, uint32_t value) { FARGBArray[Index(x, y)] = value; }
  const uint32_t* Pixels() const { return FARGBArray.data(); }
  uint32_t* Pixels() { return FARGBArray.data(); }
  // Width x height x 4.
  std::size_t ByteCount() const { return FARGBArray.size() * 4; }

  // Takes the bitmap's size and reads its pixels through the get-DIB-bits call (40-byte header,
  // positive height, 1 plane, 32 bits, no compression). An empty bitmap gives 0 x 0.
  void LoadBitmap(gui::TBitmap& bitmap);
  // Makes the bitmap 32 bits per pixel at this size and writes the pixels into it.
  void SaveBitmap(gui::TBitmap& bitmap) const;
  // Copies every pixel from the other buffer, taking its size.
  void LoadDIBits(const TBitmapDIBits& source);
  // Copies every pixel into the other buffer, giving it this size.
  void SaveDIBits(TBitmapDIBits& target) const;
  // Resizes the stream to width x height x 4 bytes and copies that many bytes from its memory into
  // the pixels: the size must be set first.
  void LoadStream(TMemoryStream& stream);
  // Writes width x height x 4 bytes of pixels to the stream at its position.
  void SaveStream(TMemoryStream& stream) const;

  bool operator==(const TBitmapDIBits& other) const = default;

 private:
  std::size_t Index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth);
  }
  int32_t FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FARGBArray;
};

// The base of resampling filters: Interpolate runs the filter's kernel step from a source buffer
// into a target buffer whose size the caller has set; the base's step does nothing.
class TImageFilter {
 public:
  virtual ~TImageFilter() = default;
  // Loads the source bitmap, resamples into a buffer of the target bitmap's size and writes that
  // into the target bitmap.
  void Interpolate(gui::TBitmap& sourceBMP, gui::TBitmap& targetBMP);
  void Interpolate(const TBitmapDIBits& sourceBits, TBitmapDIBits& targetBits);

 protected:
  virtual void Kernel(const TBitmapDIBits& source, TBitmapDIBits& target) { (void)source, (void)target; }
};

// Averages the block of source pixels each target pixel covers when shrinking, picks single pixels
// when enlarging: a kernel of round(source / target) weights of 1 in each direction (at least 1).
class TBilinearFilter : public TImageFilter {
 protected:
  void Kernel(const TBitmapDIBits& source, TBitmapDIBits& target) override;
};

// For every target pixel: the source anchor (round(source width / target width x x), likewise for
// y); kernel row i and column j weigh the source pixel at (min(anchor x + j, width - 1),
// min(anchor y + i, height - 1)); each of blue, green and red is the weighted sum div divisor +
// bias, at most 255; the fourth byte is 0. `kernel` holds kernelHeight rows of kernelWidth weights.
// Nothing for an empty source or target; a divisor of 0 counts as 1.
void Convolve(const TBitmapDIBits& source, TBitmapDIBits& target, int32_t bias, int32_t divisor,
              int32_t kernelHeight, int32_t kernelWidth, const std::vector<int32_t>& kernel);
