// The icon control (module XPIcon): shows one 32-bit icon with its alpha channel, blended over
// whatever lies beneath it, always at the icon's own size. Forms keep the icon file inside the
// control as the binary property "Data".
//
// Only the first image of an icon file is read, taken to lie right behind the first directory
// entry (image offset 22), with 32 bits per pixel (bottom-up rows of blue, green, red and straight
// alpha). Other icon files are rejected. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/RT_MemoryStream.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"

class TXPIcon : public gui::TGraphicControl {
 public:
  explicit TXPIcon(gui::TComponent* owner);
  ~TXPIcon() override;
  std::string ClassName() const override { return "TXPIcon"; }

  // Nothing for a stream with no bytes left. Otherwise reads the 6-byte directory, the 16-byte
  // first entry and the entry's image bytes, checks them (EReadError naming what is wrong: a stream
  // shorter than announced, an image that is not 32 bits per pixel, a header shorter than 40 bytes,
  // a width or halved height outside 1 .. 4096, fewer image bytes than the header and the pixels
  // need), keeps those bytes, builds the premultiplied image, takes the icon's size and repaints.
  // On any error the previous image, bytes and size stay.
  void LoadFromStream(TStream& stream);
  // Writes the kept bytes exactly as they were read (nothing for a control never loaded).
  void SaveToStream(TStream& stream);
  // LoadFromStream over the file (EFOpenError when it cannot be opened).
  void LoadFromFile(const std::string& fileName);
  // SaveToStream into a newly created file (EFCreateError when it cannot be created).
  void SaveToFile(const std::string& fileName);

  // Blends the whole image per pixel at (left, top) of the canvas at its own size, then the
  // design-time frame.
  void PaintTo(gui::TCanvas& canvas, int left, int top);
  // Moves the control to left and top with the icon's width and height, whatever size is asked.
  void SetBounds(int left, int top, int width, int height) override;

  int IconWidth() const { return FIconWidth; }
  int IconHeight() const { return FIconHeight; }
  // The premultiplied image (empty before the first icon).
  gui::TBitmap& Bitmap() { return *FBitmap; }

  void DefineProperties(gui::TFiler& filer) override;

 protected:
  void Paint() override;

 private:
  std::unique_ptr<gui::TBitmap> FBitmap;
  TMemoryStream FData;
  int FIconWidth = 16;
  int FIconHeight = 16;
};
