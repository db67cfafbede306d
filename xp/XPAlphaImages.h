// The library's 32-bit images with an alpha channel. `TAlphaImage` is a plain holder of one
// premultiplied DIB section, used by the glyph caches of the controls; `TAlphaBitmap` is a graphic
// class for pictures, image buttons and forms that also converts bitmaps, PNG images and other
// graphics. Both read the alpha image stream (xp/XPAlphaImageStream.h); `TAlphaBitmap` is registered
// with the picture registry under "img" ("Compressed bitmaps with alpha channel") while the runtime
// is loaded, beside "png" for the layer's PNG class.
//
// Resource names are looked up as RCDATA in the runtime module that holds the control library
// (ControlLibraryResourceModule): the build embeds the library's images there, so every program
// and server that loads the runtime finds them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/Clipbrd.h"
#include "platform/gui/Graphics.h"
#include "xp/XPAlphaImageStream.h"

// One premultiplied 32-bit DIB section (bottom-up) loaded from an alpha image stream.
class TAlphaImage : public ::TObject {
 public:
  TAlphaImage() = default;
  // Loads the resource at once (EResNotFound when there is none of that name).
  explicit TAlphaImage(std::string_view resourceName);
  ~TAlphaImage() override;
  TAlphaImage(const TAlphaImage&) = delete;
  TAlphaImage& operator=(const TAlphaImage&) = delete;

  // Remembers the name and loads the RCDATA resource of that name; EResNotFound when it is missing.
  void LoadFromResource(std::string_view name);
  // Frees the current image first, then reads an alpha image stream (zlib) from the stream's
  // position. Damaged or short data raises (EDecompressionError, EReadError) and leaves the image
  // empty.
  void LoadFromStream(gui::TStream& stream);
  // The same from a file opened for reading (EFOpenError when it cannot be opened).
  void LoadFromFile(const std::string& fileName);
  // Every pixel whose stored (premultiplied) red, green and blue equal the source colour gets the
  // destination colour's; alpha is kept. Both colours are resolved first.
  void ReplaceColor(TColor sourceColor, TColor destColor);

  const std::string& ResourceName() const { return FResourceName; }
  gui::HBITMAP Handle() const { return FHandle; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // width * height pixels, rows bottom-up, 0xAARRGGBB premultiplied; nil when empty.
  uint32_t* Pixels() const { return FPixels; }
  bool Empty() const { return !FHandle || FWidth == 0 || FHeight == 0; }

 private:
  void Clear();
  std::string FResourceName;
  gui::HBITMAP FHandle = nullptr;
  int FWidth = 0, FHeight = 0;
  uint32_t* FPixels = nullptr;
};

// The pixels a TAlphaBitmap holds, shared between copies until one of them writes (the last user
// frees the DIB section).
class TAlphaBitmapImage {
 public:
  TAlphaBitmapImage() = default;
  // Takes ownership of the handle.
  TAlphaBitmapImage(gui::HBITMAP handle, int width, int height, uint32_t* pixels);
  ~TAlphaBitmapImage();
  TAlphaBitmapImage(const TAlphaBitmapImage&) = delete;
  TAlphaBitmapImage& operator=(const TAlphaBitmapImage&) = delete;
  // A new image of the size, every pixel opaque black (no handle when a side is 0).
  static std::shared_ptr<TAlphaBitmapImage> CreateBlack(int width, int height);
  gui::HBITMAP Handle = nullptr;
  int Width = 0, Height = 0;
  uint32_t* Pixels = nullptr;  // bottom-up rows, premultiplied
  bool Monochrome = false;
};

class TAlphaBitmap;

// The canvas of a TAlphaBitmap: a memory DC with the bitmap's DIB section selected.
class TAlphaBitmapCanvas : public gui::TCanvas {
 public:
  explicit TAlphaBitmapCanvas(TAlphaBitmap* owner) : FBitmap(owner) {}
  ~TAlphaBitmapCanvas() override;
  std::string ClassName() const override { return "TAlphaBitmapCanvas"; }
  // Selects the previous bitmap back, clears the handle and deletes the DC.
  void FreeContext();

 protected:
  void CreateHandle() override;

 private:
  TAlphaBitmap* FBitmap;
  gui::HGDIOBJ FOldBitmap = nullptr;
};

// A graphic of premultiplied 32-bit pixels. With IsAlpha it draws with per-pixel alpha; without,
// with the colour key of its bottom-left pixel.
class TAlphaBitmap : public gui::TGraphic {
 public:
  TAlphaBitmap();
  ~TAlphaBitmap() override;
  std::string ClassName() const override { return "TAlphaBitmap"; }

  // nil; TAlphaBitmap; TBitmap (colour key of the bottom-left pixel); TPngImage (its alpha);
  // another graphic (drawn over BackgroundColor, which becomes transparent); TPicture (its
  // graphic); anything else raises EConvertError.
  void Assign(const gui::TPersistent* source) override;
  void Changed() override;
  void Draw(gui::TCanvas& canvas, const TRect& rect) override;
  // True unless the handle and both sizes are non-zero.
  bool Empty() const override;
  int Width() const override;
  int Height() const override;
  // A new image of the size; the part overlapping the old one (counted from the first memory row,
  // the picture's bottom row) is kept, the rest is opaque black. IsAlpha is kept.
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void SetSize(int width, int height) override;
  bool Monochrome() const;
  // True runs MakeMonochrome; false only clears the flag.
  void SetMonochrome(bool value);
  // Sets Transparent, then UpdateKeyAlpha (also when the value does not change).
  void SetTransparent(bool value) override;
  // 78 DA: an alpha image stream; "BM": a bitmap file; else a bitmap file behind a 4-byte length.
  void LoadFromStream(gui::TStream& stream) override;
  // The alpha image stream.
  void SaveToStream(gui::TStream& stream) override;
  // EInvalidGraphicOperation "Clipboard does not support alpha images".
  void LoadFromClipboardFormat(gui::UINT format, gui::HGLOBAL data);
  void SaveToClipboardFormat(gui::UINT& format, gui::HGLOBAL& data);

  // Draws the source rectangle (picture coordinates, top-down) into the destination rectangle with
  // halftone stretching (the canvas's stretch mode is restored afterwards).
  virtual void StretchDrawTo(gui::TCanvas& canvas, const TRect& source, const TRect& dest);
  // Reads an inflated alpha image stream (ReadAlphaImageData); the image becomes the result with
  // IsAlpha true. The old image stays when reading fails.
  virtual void LoadFromResourceStream(gui::TStream& inflated);
  // LoadFromStream over the RCDATA resource of the control library's module.
  void LoadFromResource(std::string_view name);

  // The DIB section (the canvas's DC is freed first, so it is selected nowhere); nil when empty.
  gui::HBITMAP Handle();
  bool HandleAllocated() const { return FImage && FImage->Handle; }
  // The row in memory order (row 0 is the picture's bottom row), Width * 4 bytes apart; pending
  // drawing is flushed first. EInvalidGraphicOperation out of range.
  uint32_t* GetScanLine(int row);
  gui::TCanvas& Canvas();
  void DrawStretch(gui::TCanvas& canvas, const TRect& rect) { Draw(canvas, rect); }
  void DrawBit(gui::TCanvas& canvas, int left, int top);
  // Nested: the first call makes the pixels private; change notifications wait until the last
  // EndUpdate, which signals one change.
  void BeginUpdate();
  void EndUpdate();
  // Copies the shared pixels when another bitmap uses them too.
  void MakePixelsPrivate();
  // Opaque grey look: every pixel with alpha gets its luminance lightened halfway to white.
  void MakeMonochrome();
  // Without IsAlpha: alpha 0 for the pixels of the bottom-left pixel's colour and 255 for the
  // others when Transparent, else 255 everywhere.
  void UpdateKeyAlpha();

  bool IsAlpha() const { return FIsAlpha; }
  void SetIsAlpha(bool value) { FIsAlpha = value; }
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor color) { FBackgroundColor = color; }

 private:
  friend class TAlphaBitmapCanvas;
  void SetImage(std::shared_ptr<TAlphaBitmapImage> image);
  void FreeCanvasContext();
  // A new black image of the graphic's size with `source` drawn on it over `fill` (clNone: black).
  void DrawGraphicOnNewImage(gui::TGraphic* source, TColor fill);
  std::shared_ptr<TAlphaBitmapImage> FImage;
  std::unique_ptr<TAlphaBitmapCanvas> FCanvas;
  bool FIsAlpha = true;
  int FUpdateCount = 0;
  TColor FBackgroundColor = gui::clFuchsia;
};

// A new 32-bit bitmap of the graphic's size in the colour (premultiplied), with the graphic's
// shape as alpha: a PNG's alpha, a TAlphaBitmap's alpha, for another bitmap 255 where a pixel
// differs from its transparent colour and 0 where it equals it; other graphics give the alpha of
// their conversion to a TAlphaBitmap. An empty bitmap for nil. The caller owns the result.
std::unique_ptr<gui::TBitmap> MakeColoredSilhouette(gui::TGraphic* graphic, TColor color);

// Registers "img" for TAlphaBitmap and "png" for the PNG class (done when the runtime loads) and
// unregisters TAlphaBitmap (done when it unloads).
void RegisterAlphaBitmap();
void UnregisterAlphaBitmap();
