// Top-down DIB sections with row pointers and their own memory DC.
#include "xp/XPFastBMP.h"

#include <algorithm>

using namespace gui;

// Owns a 32-bit DIB section, the memory DC it is selected into and a table of pointers to its
// rows. SetSize first drops the old set through Free and stores the new one after both GDI objects
// exist, so the object is either complete or empty. The destructor ends in Free as well.
TFastBMP::TFastBMP(int width, int height) { SetSize(width, height); }

TFastBMP::~TFastBMP() { Free(); }

void TFastBMP::Free() {
  if (FDC) {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  if (FBitmap) DeleteObject(FBitmap);
  FDC = nullptr;
  FOldBitmap = nullptr;
  FBitmap = nullptr;
  FBits = nullptr;
  FRows.clear();
  FWidth = FHeight = FRowInc = 0;
}

void TFastBMP::SetSize(int width, int height) {
  Free();
  if (width <= 0 || height <= 0) return;
  TBitmapInfoHeader header;
  header.biWidth = width;
  header.biHeight = -height;  // top-down
  header.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, header, nullptr, &bits);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(bitmap);
    return;
  }
  FBitmap = bitmap;
  FDC = dc;
  FOldBitmap = SelectObject(dc, bitmap);
  FBits = static_cast<uint8_t*>(bits);
  FWidth = width;
  FHeight = height;
  FRowInc = width * kBytesPerPixel;
  FRows.resize(static_cast<std::size_t>(height));
  // At width 10 a row takes 40 bytes, so row 3 starts at byte 120.
  for (int y = 0; y < height; ++y) FRows[static_cast<std::size_t>(y)] = FBits + static_cast<std::ptrdiff_t>(y) * FRowInc;
}

void TFastBMP::FillColorBytes(int width, int height, uint8_t value) {
  width = std::min(width, FWidth);
  height = std::min(height, FHeight);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = Row(y);
    for (int x = 0; x < width; ++x, p += kBytesPerPixel) p[0] = p[1] = p[2] = value;
  }
}
