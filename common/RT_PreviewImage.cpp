/*
 * Turns one recorded picture into three scaled pixel images, and draws, converts, loads and saves
 * them. InitializeFullsizeDrawing gives a device context that records into FFullsizePicture;
 * FinalizeFullsizeDrawing has to close that canvas before a build, because only then is the
 * picture complete. A build renders the picture to a bitmap, fits its size into the bounds with
 * CalculateImageSize and resamples it. The adapter forwards interface calls to these methods
 * through SafeCall and returns its status.
 */
#include "common/RT_PreviewImage.h"

#include <cmath>

#include "base/RT_Numbers.h"
#include "platform/SafeCall.h"
#include "common/RT_PreviewImageTasks.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"

namespace {

// An A4 width of 21000 at 96 pixels per inch gives 793.7, so 794 pixels. The multiplication is
// done in double, so a large size cannot overflow int32_t on the way.
int32_t PixelsFromHundredthsOfMillimetre(int32_t size, int ppi) {
  return static_cast<int32_t>(RoundHalfEven(size * static_cast<double>(ppi) * 0.000393700787402));
}

int ScreenPixelsPerInch() { return gui::Screen ? gui::Screen->PixelsPerInch() : 96; }

// The result is never null: a failed conversion is replaced by a fresh empty bitmap, which callers
// detect by Empty() or its size.
std::unique_ptr<gui::TBitmap> BitmapOf(const TBitmapDIBits& image) {
  auto bitmap = std::make_unique<gui::TBitmap>();
  try {
    image.SaveBitmap(*bitmap);
  } catch (const std::exception&) {
    bitmap = std::make_unique<gui::TBitmap>();
  }
  return bitmap;
}

}  // namespace

TPreviewImage::TPreviewImage() = default;

// The canvas records into FFullsizePicture, so it has to be closed while the picture still exists.
TPreviewImage::~TPreviewImage() { FFullsizeCanvas.reset(); }

TPreviewImageAdapter* TPreviewImage::CreateAdapterObject() { return CreateAdapter<TPreviewImageAdapter>(); }

IPreviewImage* TPreviewImage::AdapterInterface() {
  // Made here and not in the constructor, from where the virtual CreateAdapterObject would not
  // reach a subclass's override.
  if (!FAdapterInterface) FAdapterInterface = CreateAdapterObject();
  return FAdapterInterface;
}

gui::HDC TPreviewImage::InitializeFullsizeDrawing(int32_t metaMMWidth, int32_t metaMMHeight) {
  // A canvas left open by an earlier call would still be recording into the picture that is
  // resized below.
  FinalizeFullsizeDrawing();
  const int ppi = ScreenPixelsPerInch();
  FFullsizePicture.SetSize(PixelsFromHundredthsOfMillimetre(metaMMWidth, ppi),
                           PixelsFromHundredthsOfMillimetre(metaMMHeight, ppi));
  FFullsizeCanvas = std::make_unique<gui::TMetafileCanvas>(FFullsizePicture, nullptr);
  return FFullsizeCanvas->Handle();
}

void TPreviewImage::FinalizeFullsizeDrawing() { FFullsizeCanvas.reset(); }

void TPreviewImage::ReleaseFullsizeDrawing() {
  // Closing the canvas completes the picture, so the clear has to come second to leave it empty.
  FFullsizeCanvas.reset();
  FFullsizePicture.Clear();
}

TSize TPreviewImage::CalculateImageSize(TSize bounds, TSize sourceSize) {
  TSize result = bounds;
  // Also keeps the two divisions below from dividing by zero.
  if (sourceSize.cx == 0 || sourceSize.cy == 0) return result;
  const double ratio = static_cast<double>(sourceSize.cx) / sourceSize.cy;
  // The excess is the bounds' width minus the width the source needs at full height. For 800 x 400
  // in 500 x 500 the ratio is 2 and the excess 500 - 1000 = -500, so the height shrinks by 250 and
  // the result is 500 x 250. For 400 x 800 the excess is 250 and the result 250 x 500.
  const int64_t excess = bounds.cx - RoundHalfEven(bounds.cy * ratio);
  if (excess < 0)
    result.cy = static_cast<int32_t>(bounds.cy + RoundHalfEven(static_cast<double>(excess) / ratio));
  else if (excess > 0)
    result.cx = static_cast<int32_t>(bounds.cx - excess);
  return result;
}

std::unique_ptr<gui::TBitmap> TPreviewImage::RenderPicture(TSize size) {
  auto bitmap = std::make_unique<gui::TBitmap>();
  try {
    bitmap->SetPixelFormat(gui::TPixelFormat::pf32bit);
    // An empty picture skips the drawing and leaves a bitmap of size 0, which BuildImage refuses.
    if (size.cx > 0 && size.cy > 0) {
      bitmap->SetSize(size.cx, size.cy);
      bitmap->Canvas().StretchDraw(TRect{0, 0, size.cx, size.cy}, &FFullsizePicture);
    }
  } catch (const std::exception&) {
    bitmap = std::make_unique<gui::TBitmap>();
  }
  return bitmap;
}

std::unique_ptr<gui::TBitmap> TPreviewImage::CreateFullsizePictureBitmap() {
  return RenderPicture({FFullsizePicture.Width(), FFullsizePicture.Height()});
}

std::unique_ptr<gui::TBitmap> TPreviewImage::DrawCustomImageBitmap(TSize bounds) {
  return RenderPicture(CalculateImageSize(bounds, {FFullsizePicture.Width(), FFullsizePicture.Height()}));
}

bool TPreviewImage::BuildImage(gui::TBitmap& picture, TSize bounds, TBitmapDIBits& image) {
  if (picture.Width() < 1 || picture.Height() < 1) return false;
  try {
    const TBitmapDIBits source(picture);
    const TSize size = CalculateImageSize(bounds, {source.Width(), source.Height()});
    // Resampled into a separate buffer and moved over only at the end, so an exception leaves the
    // old image whole.
    TBitmapDIBits target(size.cx, size.cy);
    TBilinearFilter().Interpolate(source, target);
    image = std::move(target);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TPreviewImage::BuildLargeImageFromFullsizePicture() {
  // The temporary bitmap lives until the end of the full expression, so the reference BuildImage
  // takes stays valid throughout the call.
  return BuildImage(*CreateFullsizePictureBitmap(), kLargePreviewBounds, FLargeImageDIBits);
}
bool TPreviewImage::BuildMediumImageFromFullsizePicture() {
  return BuildImage(*CreateFullsizePictureBitmap(), kMediumPreviewBounds, FMediumImageDIBits);
}
bool TPreviewImage::BuildSmallImageFromFullsizePicture() {
  return BuildImage(*CreateFullsizePictureBitmap(), kSmallPreviewBounds, FSmallImageDIBits);
}
bool TPreviewImage::BuildAllImagesFromFullsizePicture() {
  const std::unique_ptr<gui::TBitmap> picture = CreateFullsizePictureBitmap();
  // Stops at the first failure without undoing earlier steps: if the medium image fails, the large
  // one is already new and the small one still old.
  return BuildImage(*picture, kLargePreviewBounds, FLargeImageDIBits) &&
         BuildImage(*picture, kMediumPreviewBounds, FMediumImageDIBits) &&
         BuildImage(*picture, kSmallPreviewBounds, FSmallImageDIBits);
}

void TPreviewImage::DrawLargeImageProportional(gui::HDC dc, const TRect& rect) {
  if (FLargeImageDIBits.Width() == 0 || FLargeImageDIBits.Height() == 0) return;
  const std::unique_ptr<gui::TBitmap> bitmap = CreateLargeImageBitmap();
  if (bitmap->Empty()) return;
  const TSize size = CalculateImageSize({rect.Right - rect.Left, rect.Bottom - rect.Top},
                                        {bitmap->Width(), bitmap->Height()});
  // A 500 x 500 image in a rectangle 300 wide and 200 high from (0, 0) is drawn 200 x 200, with
  // left (0 + 300 - 200) / 2 = 50 and top 0.
  const int left = (rect.Left + rect.Right - size.cx) / 2;
  const int top = (rect.Top + rect.Bottom - size.cy) / 2;
  gui::HDC source = gui::CreateCompatibleDC(nullptr);
  gui::HGDIOBJ old = gui::SelectObject(source, bitmap->Handle());
  gui::SetStretchBltMode(dc, gui::HALFTONE);
  gui::StretchBlt(dc, left, top, size.cx, size.cy, source, 0, 0, bitmap->Width(), bitmap->Height(), gui::SRCCOPY);
  // The old object goes back before the context is deleted, because GDI cannot free a bitmap that
  // is still selected and this one is freed on return.
  gui::SelectObject(source, old);
  gui::DeleteDC(source);
}

std::unique_ptr<gui::TBitmap> TPreviewImage::CreateLargeImageBitmap() { return BitmapOf(FLargeImageDIBits); }
std::unique_ptr<gui::TBitmap> TPreviewImage::CreateMediumImageBitmap() { return BitmapOf(FMediumImageDIBits); }
std::unique_ptr<gui::TBitmap> TPreviewImage::CreateSmallImageBitmap() { return BitmapOf(FSmallImageDIBits); }

bool TPreviewImage::LoadFromFile(const std::string& imagePath) {
  ComPtr<TLoadPreviewImageTask> task = NewInstance<TLoadPreviewImageTask>(imagePath);
  if (!task->Perform()) return false;
  // The task succeeds even when a single stored image is absent or malformed; that image is then
  // empty and replaces the present one here.
  FLargeImageDIBits = task->FLargeImageBits;
  FMediumImageDIBits = task->FMediumImageBits;
  FSmallImageDIBits = task->FSmallImageBits;
  return true;
}

bool TPreviewImage::SaveToFile(const std::string& imagePath) {
  ComPtr<TSavePreviewImageTask> task = NewInstance<TSavePreviewImageTask>(imagePath, *this);
  return task->Perform();
}

// ---- Adapter -------------------------------------------------------------------------------------

TPreviewImage& TPreviewImageAdapter::Preview() const { return static_cast<TPreviewImage&>(*AdaptedObject()); }

HRESULT TPreviewImageAdapter::InitializeFullsizeDrawing(int32_t metaMMWidth, int32_t metaMMHeight, HANDLE& dc) {
  // Cleared first, so a failed call leaves 0 and not the caller's earlier value.
  dc = 0;
  return SafeCall(
      [&] { dc = reinterpret_cast<HANDLE>(Preview().InitializeFullsizeDrawing(metaMMWidth, metaMMHeight)); });
}
HRESULT TPreviewImageAdapter::FinalizeFullsizeDrawing() {
  return SafeCall([&] { Preview().FinalizeFullsizeDrawing(); });
}
HRESULT TPreviewImageAdapter::BuildLargeImageFromFullsizePicture() {
  // The bool result is dropped here and in the three build calls below; the status is just what
  // SafeCall returns.
  return SafeCall([&] { Preview().BuildLargeImageFromFullsizePicture(); });
}
HRESULT TPreviewImageAdapter::BuildMediumImageFromFullsizePicture() {
  return SafeCall([&] { Preview().BuildMediumImageFromFullsizePicture(); });
}
HRESULT TPreviewImageAdapter::BuildSmallImageFromFullsizePicture() {
  return SafeCall([&] { Preview().BuildSmallImageFromFullsizePicture(); });
}
HRESULT TPreviewImageAdapter::BuildAllImagesFromFullsizePicture() {
  return SafeCall([&] { Preview().BuildAllImagesFromFullsizePicture(); });
}
HRESULT TPreviewImageAdapter::DrawLargeImageProportional(HANDLE dc, const TRect& rect) {
  return SafeCall([&] { Preview().DrawLargeImageProportional(reinterpret_cast<gui::HDC>(dc), rect); });
}
HRESULT TPreviewImageAdapter::GetImplementor(void** implementor) {
  if (!implementor) return E_POINTER;
  *implementor = nullptr;
  // The pointer is borrowed, with no reference added, and is exactly a TPreviewImage*: whoever
  // gets the void* has to cast it back to that type, as PreviewBehind does.
  return SafeCall([&] { *implementor = &Preview(); });
}
