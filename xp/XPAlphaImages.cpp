// 32-bit images with an alpha channel: the plain holder, the shared image, the graphic class with
// its canvas, silhouettes and the picture registration.
#include "xp/XPAlphaImages.h"

#include <algorithm>
#include <cstring>

#include "base/RT_Numbers.h"
#include "common/Rt_Util.h"
#include "common/korvanzlib.h"
#include "xp/XPGraphics.h"
#include "xp/XPImageLists.h"

using namespace gui;

namespace {

// Loads, converts, edits and draws 32-bit pixels kept bottom-up in DIB sections. A bitmap reaches
// its pixels in two ways: through the canvas, whose DC has the section selected, and directly
// through the pixel pointer. Replacing the image therefore frees the DC first, and GdiFlush
// completes pending drawing before an existing image is copied or rewritten. Conversions build a
// new black image, fill it, and set the alpha mode before Transparent, because that setter
// rewrites the alpha bytes of colour-keyed images. Silhouettes use the same conversion for other
// graphics, and a static object registers the classes.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// 0x00RRGGBB of a resolved colour, as the pixels hold it.
uint32_t PixelRGB(TColor color) {
  // A TColor has red in the low byte while the pixels have blue there, so the outer two bytes
  // swap: 0x0000FF (red) becomes 0xFF0000.
  const uint32_t c = static_cast<uint32_t>(ColorToRGB(color));
  return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// MulDiv rounds to the nearest value: colour 200 at alpha 128 gives 25600 / 255 = 100, and colour
// 201 gives 101, where a truncating division would give 100.
uint32_t Premultiplied(uint32_t rgb, uint32_t alpha) {
  uint32_t v = alpha << 24;
  for (int c = 0; c < 3; ++c)
    v |= static_cast<uint32_t>(MulDiv(static_cast<int32_t>((rgb >> (8 * c)) & 0xFF), static_cast<int32_t>(alpha), 255))
         << (8 * c);
  return v;
}

// The image's pixel at picture position (x, y), y counted from the top.
uint32_t& PicturePixel(const TAlphaBitmapImage& image, int x, int y) {
  // Memory starts with the bottom row, so in an image 3 high, y 0 is memory row 2. The caller
  // keeps x and y inside an image that has pixels.
  return image.Pixels[static_cast<std::size_t>(image.Height - 1 - y) * image.Width + x];
}

[[noreturn]] void NoClipboard() { throw EInvalidGraphicOperation("Clipboard does not support alpha images"); }

}  // namespace

// ---- TAlphaImage ----

TAlphaImage::TAlphaImage(std::string_view resourceName) { LoadFromResource(resourceName); }

TAlphaImage::~TAlphaImage() { Clear(); }

void TAlphaImage::Clear() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FPixels = nullptr;
  FWidth = FHeight = 0;
}

void TAlphaImage::LoadFromResource(std::string_view name) {
  FResourceName = std::string(name);
  TResourceStream stream(ControlLibraryResourceModule(), name, RT_RCDATA);
  LoadFromStream(stream);
}

void TAlphaImage::LoadFromStream(TStream& stream) {
  // ReadAlphaImageData overwrites the handle without releasing an old one and sets its outputs
  // only on success, so after a failure the cleared fields remain.
  Clear();
  TDecompressionStream inflated(stream);
  ReadAlphaImageData(inflated, FHandle, FWidth, FHeight, FPixels);
}

void TAlphaImage::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TAlphaImage::ReplaceColor(TColor sourceColor, TColor destColor) {
  if (Empty()) return;
  // The comparison uses the stored colour: red at alpha 128 is held as 0x80800000 and does not
  // match opaque red, 0xFF0000.
  const uint32_t from = PixelRGB(sourceColor), to = PixelRGB(destColor);
  for (uint32_t* p = FPixels; p != FPixels + static_cast<std::size_t>(FWidth) * FHeight; ++p)
    if ((*p & 0xFFFFFF) == from) *p = (*p & 0xFF000000u) | to;
}

// ---- TAlphaBitmapImage ----

TAlphaBitmapImage::TAlphaBitmapImage(HBITMAP handle, int width, int height, uint32_t* pixels)
    : Handle(handle), Width(width), Height(height), Pixels(pixels) {}

TAlphaBitmapImage::~TAlphaBitmapImage() {
  if (Handle) DeleteObject(Handle);
}

std::shared_ptr<TAlphaBitmapImage> TAlphaBitmapImage::CreateBlack(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxAlphaImageSide || height > kMaxAlphaImageSide ||
      int64_t{width} * height > kMaxAlphaImagePixels)
    throw EInvalidGraphic("Invalid alpha bitmap size " + std::to_string(width) + " x " + std::to_string(height));
  auto image = std::make_shared<TAlphaBitmapImage>();
  image->Width = width;
  image->Height = height;
  if (width == 0 || height == 0) return image;
  TBitmapInfoHeader header;
  header.biWidth = width;
  header.biHeight = height;
  void* bits = nullptr;
  // Stored in the image at once, so its destructor frees the section if the check below raises.
  image->Handle = CreateDIBSection(nullptr, header, nullptr, &bits);
  if (!image->Handle || !bits) throw EOutOfResources("Out of system resources");
  image->Pixels = static_cast<uint32_t*>(bits);
  std::fill_n(image->Pixels, static_cast<std::size_t>(width) * height, kOpaqueBlack);
  return image;
}

// ---- TAlphaBitmapCanvas ----

TAlphaBitmapCanvas::~TAlphaBitmapCanvas() { FreeContext(); }

void TAlphaBitmapCanvas::FreeContext() { FreeMemoryDC(FOldBitmap); }

// The local object unlocks on every way out, exceptions included. The old DC goes before
// FOldBitmap is overwritten, since that value is needed to put its former bitmap back. An empty
// image leaves the new DC without a section.
void TAlphaBitmapCanvas::CreateHandle() {
  Lock();
  struct TUnlock {
    TCanvas* canvas;
    ~TUnlock() { canvas->Unlock(); }
  } unlock{this};
  FreeContext();
  HDC dc = CreateCompatibleDC(nullptr);
  if (FBitmap->FImage && FBitmap->FImage->Handle) FOldBitmap = SelectObject(dc, FBitmap->FImage->Handle);
  FHandle = dc;
}

// ---- TAlphaBitmap ----

TAlphaBitmap::TAlphaBitmap() : FImage(std::make_shared<TAlphaBitmapImage>()) {}

TAlphaBitmap::~TAlphaBitmap() {
  // The DC may still have the section selected, and GDI does not delete a selected bitmap, so the
  // canvas goes first.
  FCanvas.reset();
  FImage.reset();
}

void TAlphaBitmap::FreeCanvasContext() {
  if (FCanvas) FCanvas->FreeContext();
}

// Apart from construction and destruction, the image is replaced only here, so no DC of this
// bitmap keeps a section that is about to lose its owner.
void TAlphaBitmap::SetImage(std::shared_ptr<TAlphaBitmapImage> image) {
  FreeCanvasContext();
  FImage = std::move(image);
}

void TAlphaBitmap::Changed() {
  if (FUpdateCount > 0) return;
  TGraphic::Changed();
}

bool TAlphaBitmap::Empty() const { return !FImage || !FImage->Handle || FImage->Width == 0 || FImage->Height == 0; }
int TAlphaBitmap::Width() const { return FImage ? FImage->Width : 0; }
int TAlphaBitmap::Height() const { return FImage ? FImage->Height : 0; }
void TAlphaBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TAlphaBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TAlphaBitmap::SetSize(int width, int height) {
  if (width == Width() && height == Height()) return;
  std::shared_ptr<TAlphaBitmapImage> image = TAlphaBitmapImage::CreateBlack(width, height);
  if (FImage && FImage->Pixels && image->Pixels) {
    // From 2 x 3 to 4 x 2, two rows of two pixels are kept. They are copied row by row because the
    // row lengths differ, and memory row 0 is the bottom row, so height is gained or lost at the
    // top.
    const int rows = std::min(FImage->Height, height), columns = std::min(FImage->Width, width);
    GdiFlush();
    for (int y = 0; y < rows; ++y)
      std::memcpy(image->Pixels + static_cast<std::size_t>(y) * width,
                  FImage->Pixels + static_cast<std::size_t>(y) * FImage->Width, static_cast<std::size_t>(columns) * 4);
  }
  image->Monochrome = FImage && FImage->Monochrome;
  SetImage(std::move(image));
  Changed();
}

bool TAlphaBitmap::Monochrome() const { return FImage && FImage->Monochrome; }
void TAlphaBitmap::SetMonochrome(bool value) {
  if (value) {
    MakeMonochrome();
  } else if (Monochrome()) {
    // The flag belongs to the image, so a shared one is copied first, or its other holder would
    // lose the flag too.
    MakePixelsPrivate();
    FImage->Monochrome = false;
    Changed();
  }
}

void TAlphaBitmap::SetTransparent(bool value) {
  TGraphic::SetTransparent(value);
  UpdateKeyAlpha();
}

HBITMAP TAlphaBitmap::Handle() {
  FreeCanvasContext();
  return FImage ? FImage->Handle : nullptr;
}

uint32_t* TAlphaBitmap::GetScanLine(int row) {
  if (Empty() || row < 0 || row >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  GdiFlush();
  return FImage->Pixels + static_cast<std::size_t>(row) * FImage->Width;
}

TCanvas& TAlphaBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TAlphaBitmapCanvas>(this);
    FCanvas->OnChange = [this](::TObject*) { Changed(); };
  }
  return *FCanvas;
}

void TAlphaBitmap::BeginUpdate() {
  if (FUpdateCount == 0) MakePixelsPrivate();
  ++FUpdateCount;
}

void TAlphaBitmap::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TAlphaBitmap::MakePixelsPrivate() {
  if (!FImage || FImage.use_count() == 1) return;
  std::shared_ptr<TAlphaBitmapImage> copy = TAlphaBitmapImage::CreateBlack(FImage->Width, FImage->Height);
  GdiFlush();
  if (copy->Pixels && FImage->Pixels)
    std::memcpy(copy->Pixels, FImage->Pixels, static_cast<std::size_t>(FImage->Width) * FImage->Height * 4);
  copy->Monochrome = FImage->Monochrome;
  SetImage(std::move(copy));
}

void TAlphaBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  StretchDrawTo(canvas, Rect(0, 0, Width(), Height()), rect);
}

void TAlphaBitmap::DrawBit(TCanvas& canvas, int left, int top) {
  StretchDrawTo(canvas, Rect(0, 0, Width(), Height()), Bounds(left, top, Width(), Height()));
}

void TAlphaBitmap::StretchDrawTo(TCanvas& canvas, const TRect& source, const TRect& dest) {
  if (Empty()) return;
  HDC dst = canvas.Handle();
  HDC src = Canvas().Handle();
  const int oldMode = SetStretchBltMode(dst, HALFTONE);
  if (FIsAlpha) {
    AlphaBlendStretch(dst, dest, src, source);
  } else {
    // The bottom row is memory row 0, so this is the first pixel in memory. Its 0xAARRGGBB is
    // split into red, green and blue for RGBColor; the alpha is left out of the key.
    const uint32_t key = PicturePixel(*FImage, 0, Height() - 1);
    const TColor keyColor = RGBColor(static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
    TransparentStretchBlit(dst, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source, keyColor);
  }
  SetStretchBltMode(dst, oldMode);
}

// Turns the alpha mode off so that the SetTransparent call near the end of Assign computes the
// alpha from the colour key. The final flush completes the drawing before that direct pixel work.
void TAlphaBitmap::DrawGraphicOnNewImage(TGraphic* source, TColor fill) {
  SetImage(TAlphaBitmapImage::CreateBlack(source->Width(), source->Height()));
  FIsAlpha = false;
  if (Empty()) return;
  TCanvas& canvas = Canvas();
  if (fill != clNone) {
    canvas.Brush().SetColor(fill);
    canvas.FillRect(Rect(0, 0, Width(), Height()));
  }
  canvas.Draw(0, 0, source);
  GdiFlush();
}

void TAlphaBitmap::Assign(const TPersistent* source) {
  if (source == this) return;
  if (!source) {
    SetImage(std::make_shared<TAlphaBitmapImage>());
    FIsAlpha = true;
    Changed();
    return;
  }
  if (auto* other = dynamic_cast<const TAlphaBitmap*>(source)) {
    // The image is shared only until MakePixelsPrivate copies it just below, so the two bitmaps
    // end up with separate pixels. The source's DC is freed first so that its section is not
    // selected there meanwhile.
    const_cast<TAlphaBitmap*>(other)->FreeCanvasContext();
    SetImage(other->FImage);
    FIsAlpha = other->FIsAlpha;
    MakePixelsPrivate();
    Changed();
    return;
  }
  if (auto* picture = dynamic_cast<const TPicture*>(source)) {
    Assign(picture->Graphic());
    return;
  }
  auto* graphic = dynamic_cast<const TGraphic*>(source);
  if (!graphic) {
    TGraphic::Assign(source);
    return;
  }
  // One change for the conversion; Transparent is set last (for the key colour's alpha).
  BeginUpdate();
  // The catch block closes the update as well; otherwise the counter would stay up and later
  // changes would not be signalled.
  try {
    if (auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) {
      auto* src = const_cast<TBitmap*>(bitmap);
      SetImage(TAlphaBitmapImage::CreateBlack(src->Width(), src->Height()));
      FIsAlpha = false;
      if (!Empty()) {
        Canvas().CopyMode = SRCCOPY;
        Canvas().CopyRect(Rect(0, 0, Width(), Height()), src->Canvas(), Rect(0, 0, Width(), Height()));
        GdiFlush();
      }
    } else if (auto* png = dynamic_cast<const TPngImage*>(graphic)) {
      // Each pixel is the PNG's straight colour premultiplied by its alpha (opaque without alpha).
      SetImage(TAlphaBitmapImage::CreateBlack(png->Width(), png->Height()));
      for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) {
          const uint32_t p = png->Pixel(x, y);
          PicturePixel(*FImage, x, y) = png->HasAlpha() ? Premultiplied(p & 0xFFFFFF, p >> 24) : (kOpaqueBlack | p);
        }
      // Set before SetTransparent, whose UpdateKeyAlpha would otherwise replace the PNG's alpha
      // with 0 and 255.
      FIsAlpha = true;
    } else {
      // Areas the graphic leaves uncovered keep the background colour; they become transparent
      // when the bottom-left pixel is one of them, because the key is read there.
      DrawGraphicOnNewImage(const_cast<TGraphic*>(graphic), FBackgroundColor);
    }
    SetTransparent(true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TAlphaBitmap::LoadFromStream(TStream& stream) {
  uint8_t magic[2];
  // The two bytes are only looked at: the position moves back, so the branch taken reads from the
  // start. This needs a stream that can seek.
  stream.ReadBuffer(magic, 2);
  stream.Seek(-2, soCurrent);
  if (magic[0] == 0x78 && magic[1] == 0xDA) {
    TDecompressionStream inflated(stream);
    LoadFromResourceStream(inflated);
    return;
  }
  if (magic[0] != 'B' || magic[1] != 'M') stream.Seek(4, soCurrent);  // a length before the file
  TBitmap bitmap;
  bitmap.LoadFromStream(stream);
  Assign(&bitmap);
}

void TAlphaBitmap::LoadFromResourceStream(TStream& inflated) {
  HBITMAP handle = nullptr;
  int width = 0, height = 0;
  uint32_t* pixels = nullptr;
  // The results go to locals, so FImage changes only after a complete read; the new holder then
  // owns the handle.
  ReadAlphaImageData(inflated, handle, width, height, pixels);
  SetImage(std::make_shared<TAlphaBitmapImage>(handle, width, height, pixels));
  FIsAlpha = true;
  Changed();
}

void TAlphaBitmap::LoadFromResource(std::string_view name) {
  TResourceStream stream(ControlLibraryResourceModule(), name, RT_RCDATA);
  LoadFromStream(stream);
}

void TAlphaBitmap::SaveToStream(TStream& stream) {
  GdiFlush();
  const bool pixels = FImage && FImage->Pixels;
  WriteAlphaImageStream(stream, pixels ? Width() : 0, pixels ? Height() : 0, pixels ? FImage->Pixels : nullptr);
}

void TAlphaBitmap::LoadFromClipboardFormat(UINT, HGLOBAL) { NoClipboard(); }
void TAlphaBitmap::SaveToClipboardFormat(UINT&, HGLOBAL&) { NoClipboard(); }

void TAlphaBitmap::MakeMonochrome() {
  MakePixelsPrivate();
  if (!Empty()) {
    GdiFlush();
    for (uint32_t* p = FImage->Pixels; p != FImage->Pixels + static_cast<std::size_t>(Width()) * Height(); ++p) {
      const uint32_t a = *p >> 24;
      // Alpha 0 has no colour to recover and would divide by zero.
      if (a == 0) continue;
      // The luminance of the straight colour, lightened halfway to white, premultiplied again.
      uint32_t straight = 0;
      for (int c = 0; c < 3; ++c) straight |= std::min<uint32_t>(255, (((*p >> (8 * c)) & 0xFF) * 255 + a / 2) / a) << (8 * c);
      const uint8_t g = RGBLuminance(static_cast<uint8_t>(straight >> 16), static_cast<uint8_t>(straight >> 8),
                                     static_cast<uint8_t>(straight));
      uint8_t h = 0, s = 0, l = 0;
      ColorToHSL(RGBColor(g, g, g), h, s, l);
      // The distance to 255 is halved: l 100 gives 255 - 155 / 2 = 178, and l 0 gives 128.
      const TColor lighter = HSLToColor(h, s, static_cast<uint8_t>(255 - (255 - l) / 2));
      *p = Premultiplied(PixelRGB(lighter), a);
    }
  }
  if (FImage) FImage->Monochrome = true;
  Changed();
}

void TAlphaBitmap::UpdateKeyAlpha() {
  if (FIsAlpha || Empty()) return;
  MakePixelsPrivate();
  GdiFlush();
  uint32_t* const end = FImage->Pixels + static_cast<std::size_t>(Width()) * Height();
  if (Transparent()) {
    const uint32_t key = PixelRGB(static_cast<TColor>(GetPixel(Canvas().Handle(), 0, Height() - 1)));
    GdiFlush();
    // Only the alpha byte changes: with key 0xFF00FF, 0xFFFF00FF becomes 0x00FF00FF and 0x00102030
    // becomes 0xFF102030. The colour under alpha 0 stays, so the other branch can make it opaque
    // again and the key remains readable in the bottom-left pixel.
    for (uint32_t* p = FImage->Pixels; p != end; ++p) *p = (*p & 0xFFFFFF) | ((*p & 0xFFFFFF) == key ? 0 : kOpaqueBlack);
  } else {
    for (uint32_t* p = FImage->Pixels; p != end; ++p) *p |= kOpaqueBlack;
  }
  Changed();
}

// ---- Silhouettes ----

std::unique_ptr<TBitmap> MakeColoredSilhouette(TGraphic* graphic, TColor color) {
  auto result = std::make_unique<TBitmap>(0, 0, TPixelFormat::pf32bit);
  if (!graphic || graphic->Empty()) return result;
  const int w = graphic->Width(), h = graphic->Height();
  result->SetSize(w, h);
  result->Canvas().Brush().SetColor(color);
  result->Canvas().FillRect(Rect(0, 0, w, h));
  GdiFlush();
  const uint32_t rgb = PixelRGB(color);
  // Writes straight into the row, bypassing the canvas. Alpha 255 stores the full colour, and
  // alpha 0 stores 0 in all four bytes.
  auto put = [&](int x, int y, uint32_t alpha) {
    static_cast<uint32_t*>(result->ScanLine(y))[x] = Premultiplied(rgb, alpha);
  };
  if (auto* png = dynamic_cast<TPngImage*>(graphic)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, png->HasAlpha() ? png->Pixel(x, y) >> 24 : 255);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
    const uint32_t key = static_cast<uint32_t>(ColorToRGB(bitmap->TransparentColor())) & 0xFFFFFF;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        put(x, y, (static_cast<uint32_t>(bitmap->Canvas().Pixel(x, y)) & 0xFFFFFF) == key ? 0 : 255);
  } else {
    TAlphaBitmap converted;
    TAlphaBitmap* alpha = dynamic_cast<TAlphaBitmap*>(graphic);
    if (!alpha) {
      converted.Assign(graphic);
      alpha = &converted;
    }
    // GetScanLine counts from the bottom: at height 10, y 0 is row 9.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, alpha->GetScanLine(h - 1 - y)[x] >> 24);
  }
  result->AlphaFormat = TAlphaFormat::afPremultiplied;
  result->Changed();
  return result;
}

// ---- Registration ----

void RegisterAlphaBitmap() {
  TPicture::RegisterFileFormat("img", "Compressed bitmaps with alpha channel", GraphicClassOf<TAlphaBitmap>("TAlphaBitmap"));
  TPicture::RegisterFileFormat("png", "Portable Network Graphics", GraphicClassOf<TPngImage>("TPngImage"));
}
// Takes back only the class named here; the PNG registration stays.
void UnregisterAlphaBitmap() { TPicture::UnregisterGraphicClass("TAlphaBitmap"); }

namespace {
// The constructor and destructor of this static object tie the registration to the loading and
// unloading of the module.
struct TRegistration {
  TRegistration() { RegisterAlphaBitmap(); }
  ~TRegistration() { UnregisterAlphaBitmap(); }
} gRegistration;
}  // namespace
