/*
 * Keeps a picture as a bitmap beside a separate playback size. A metafile canvas draws into a
 * surface of its own, created when its handle is first needed, and its destructor passes that
 * surface to the metafile through TakePicture. Until then the metafile keeps its former picture.
 * The metafile must therefore outlive its canvas.
 */
#include "platform/gui/Metafile.h"

#include <algorithm>

#include "platform/gui/Winapi.h"

namespace gui {

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::Assign(const TPersistent* source) {
  if (auto* other = dynamic_cast<const TMetafile*>(source)) {
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    FPicture.reset();
    if (other->FPicture) {
      FPicture = std::make_unique<TBitmap>();
      FPicture->Assign(other->FPicture.get());
    }
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

bool TMetafile::Empty() const { return !FPicture || FWidth <= 0 || FHeight <= 0; }

void TMetafile::SetSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == FWidth && h == FHeight) return;
  FWidth = w;
  FHeight = h;
  Changed();
}

void TMetafile::Clear() {
  FPicture.reset();
  FWidth = FHeight = 0;
  Changed();
}

// Leaves the playback size alone; callers that need another size set it before this reports the
// change.
void TMetafile::TakePicture(std::unique_ptr<TBitmap> picture) {
  FPicture = std::move(picture);
  Changed();
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty() || FPicture->Empty()) return;
  HDC target = canvas.Handle();
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, FPicture->Handle());
  const int oldMode = SetStretchBltMode(target, HALFTONE);
  StretchBlt(target, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top, source, 0, 0,
             FPicture->Width(), FPicture->Height(), SRCCOPY);
  SetStretchBltMode(target, oldMode);
  // The bitmap has to leave the temporary DC before that DC is deleted, and the target gets its
  // former stretch mode back.
  SelectObject(source, old);
  DeleteDC(source);
}

void TMetafile::LoadFromStream(TStream& stream) {
  auto picture = std::make_unique<TBitmap>();
  picture->LoadFromStream(stream);
  picture->SetPixelFormat(TPixelFormat::pf32bit);
  // The size comes from the loaded bitmap. A picture recorded at 100 x 50 and resized to 200 x 100
  // is therefore 100 x 50 again after saving and loading.
  FWidth = picture->Width();
  FHeight = picture->Height();
  TakePicture(std::move(picture));
}

void TMetafile::SaveToStream(TStream& stream) {
  TBitmap empty;
  (FPicture ? *FPicture : empty).SaveToStream(stream);
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, HDC) : FMetafile(metafile) {}

TMetafileCanvas::~TMetafileCanvas() {
  FreeMemoryDC(FOldBitmap);
  // There is no surface when no handle was created or the size was 0; the metafile then keeps what
  // it had.
  if (FSurface) FMetafile.TakePicture(std::move(FSurface));
}

void TMetafileCanvas::CreateHandle() {
  if (FMetafile.Width() <= 0 || FMetafile.Height() <= 0) {
    // Nothing can be recorded at size 0: drawing goes nowhere and the metafile stays empty.
    FHandle = CreateCompatibleDC(nullptr);
    return;
  }
  // The surface's size is fixed here, so resizing the metafile later only changes how the
  // recording is stretched.
  FSurface = std::make_unique<TBitmap>(FMetafile.Width(), FMetafile.Height(), TPixelFormat::pf32bit);
  HDC dc = CreateCompatibleDC(nullptr);
  FOldBitmap = SelectObject(dc, FSurface->Handle());
  const TRect all{0, 0, FMetafile.Width(), FMetafile.Height()};
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  gui::FillRect(dc, all, white);
  DeleteObject(white);
  FHandle = dc;
}

}  // namespace gui
