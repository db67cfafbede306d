// Compressed image lists and bitmaps, their registration as picture formats, adding image files
// to image lists, and the colour routines on a 0..255 hue, saturation and lightness model.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/Controls.h"

// An image list stored only as the binary property "CompressedBitmap": a zlib stream (level 9)
// of the image list's "IL" stream.
class TXPImageList : public gui::TImageList {
 public:
  using gui::TImageList::TImageList;
  std::string ClassName() const override { return "TXPImageList"; }
  void DefineProperties(gui::TFiler& filer) override;
  // Raises EReadError "Failed to read ImageList data from stream" for data that is no zlib stream
  // or whose content is no image-list stream.
  void ReadCompressedData(gui::TStream& stream);
  void WriteCompressedData(gui::TStream& stream);
};

// A bitmap whose stored data is zlib-compressed (level 9) and which still reads plain data.
class TCompressedBitmap : public gui::TBitmap {
 public:
  std::string ClassName() const override { return "TCompressedBitmap"; }
  void ReadData(gui::TStream& stream) override;
  void WriteData(gui::TStream& stream) override;
};

// Done at start-up and undone at shut-down: "bmp" reads TCompressedBitmap, "bmpx" the plain
// bitmap, both described as "Bitmaps".
void RegisterCompressedBitmap();
void UnregisterCompressedBitmap();

// -1 for a missing file (links followed) and for a picture that is neither bitmap nor icon;
// otherwise the index of the first image added. A damaged file raises the picture's error.
int AddImageFileToImageList(gui::TCustomImageList* list, const std::string& fileName);

// ---- Colours (system colours resolved first; rounding halves to even) -------------------------

void ColorToHSL(TColor color, uint8_t& h, uint8_t& s, uint8_t& l);
TColor HSLToColor(uint8_t h, uint8_t s, uint8_t l);
uint8_t RGBLuminance(uint8_t r, uint8_t g, uint8_t b);
TColor ColorToGray(TColor color);
TColor BlendColors(TColor first, TColor second, double factor);
TColor AdjustLightness(TColor color, int delta, int minimum, int maximum);
TColor LighterColor(TColor color);
TColor DarkerColor(TColor color);
TColor ContrastColor(TColor color);
