// A bitmap whose pixels are read and written in place: a top-down DIB section with a pointer to each
// row and a memory DC of its own with the section selected, so that it can be blitted to and from
// any DC. The smooth text renderer supersamples glyphs and composes text in such bitmaps.
//
// Pixels are 4 bytes each (blue, green, red, a fourth byte that blits carry along); the layer keeps
// the memory of 32-bit sections and what its DCs draw in step, so writes through Row() and drawing
// through DC() may alternate freely.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/Winapi.h"

class TFastBMP {
 public:
  static constexpr int kBytesPerPixel = 4;

  TFastBMP() = default;
  // A bitmap of that size; see SetSize.
  TFastBMP(int width, int height);
  ~TFastBMP();
  TFastBMP(const TFastBMP&) = delete;
  TFastBMP& operator=(const TFastBMP&) = delete;

  // Makes a new section of that size (pixels 0); the old pixels are gone. When the section cannot be
  // made (a size of 0 or one the layer refuses), the bitmap is left without pixels: Width and Height
  // 0, no DC. No error is reported.
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool HasPixels() const { return FBits != nullptr; }
  // The byte distance from one row to the next: width * 4.
  int RowInc() const { return FRowInc; }
  // Row y (0 = top); y must be in 0 .. Height - 1.
  uint8_t* Row(int y) { return FRows[static_cast<std::size_t>(y)]; }
  const uint8_t* Row(int y) const { return FRows[static_cast<std::size_t>(y)]; }
  // The memory DC with the section selected (nil without pixels).
  gui::HDC DC() const { return FDC; }
  // Sets the three colour bytes of every pixel in the top-left width x height area to `value`.
  void FillColorBytes(int width, int height, uint8_t value);

 private:
  void Free();
  int FWidth = 0, FHeight = 0, FRowInc = 0;
  gui::HBITMAP FBitmap = nullptr;
  gui::HGDIOBJ FOldBitmap = nullptr;
  gui::HDC FDC = nullptr;
  uint8_t* FBits = nullptr;
  std::vector<uint8_t*> FRows;
};
