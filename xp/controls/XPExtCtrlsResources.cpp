/*
 * Keeps one shared set of button and arrow images, loaded from the library's resources. Each
 * accessor goes through Images(), which loads the whole set on the first request and afterwards
 * returns the same objects. The set keeps ownership, so callers must not delete what they get, nor
 * use it after FreeExtCtrlsResources. The shared pointer has no lock, so loading, use and freeing
 * belong on one thread.
 */
#include "xp/controls/XPExtCtrlsResources.h"

#include <memory>

#include "xp/XPAlphaImageStream.h"
#include "xp/XPControlManager.h"

namespace xpextctrls {
namespace {

// The values index both kResourceNames and TImages::Alpha, so a new image needs its name at the
// same position; kImageCount stays last as the array size.
enum TImageIndex {
  kSpeedButton, kSpeedSplit, kSpeedDropDown, kSpinBtnUp, kSpinBtnDown, kSpinBtnLeft, kSpinBtnRight,
  kSpinGlyphUp, kSpinGlyphDown, kSpinGlyphLeft, kSpinGlyphRight, kImageCount
};

constexpr const char* kResourceNames[kImageCount] = {
    "XPSPEEDBTN",    "XPSPEEDSPLIT",    "XPSPEEDDROPDOWN", "XPSPINBTNUP",     "XPSPINBTNDOWN",  "XPSPINBTNLEFT",
    "XPSPINBTNRIGHT", "XPSPINGLYPHUP",  "XPSPINGLYPHDOWN", "XPSPINGLYPHLEFT", "XPSPINGLYPHRIGHT"};

struct TImages {
  // Starting as nulls lets the destructor run on a partly loaded set, since deleting null does
  // nothing.
  TAlphaImage* Alpha[kImageCount] = {};
  std::unique_ptr<gui::TBitmap> StdArrows;
  ~TImages() {
    for (TAlphaImage* image : Alpha) delete image;
  }
};

// Returns the pointer by reference so that Images() can fill it and FreeExtCtrlsResources can
// reset it.
TImages*& Loaded() {
  static TImages* images = nullptr;
  return images;
}

// Loads every image of the module on the first request; a failure leaves nothing loaded, so the
// next request tries again and raises the same error.
TImages& Images() {
  TImages*& images = Loaded();
  if (!images) {
    auto fresh = std::make_unique<TImages>();
    for (int i = 0; i < kImageCount; ++i) TXPControlManager::CreateAndPrepareAlphaImage(fresh->Alpha[i], kResourceNames[i]);
    fresh->StdArrows = std::make_unique<gui::TBitmap>();
    fresh->StdArrows->LoadFromResourceName(ControlLibraryResourceModule(), "STDARROWS");
    // Fuchsia pixels of the arrows are left undrawn.
    fresh->StdArrows->SetTransparentColor(gui::clFuchsia);
    fresh->StdArrows->SetTransparentMode(gui::TTransparentMode::tmFixed);
    fresh->StdArrows->SetTransparent(true);
    images = fresh.release();
  }
  return *images;
}

}  // namespace

TAlphaImage* TResourceManager::SpeedButton() { return Images().Alpha[kSpeedButton]; }
TAlphaImage* TResourceManager::SpeedSplit() { return Images().Alpha[kSpeedSplit]; }
TAlphaImage* TResourceManager::SpeedDropDown() { return Images().Alpha[kSpeedDropDown]; }
TAlphaImage* TResourceManager::XPSpinBtnUp() { return Images().Alpha[kSpinBtnUp]; }
TAlphaImage* TResourceManager::XPSpinBtnDown() { return Images().Alpha[kSpinBtnDown]; }
TAlphaImage* TResourceManager::XPSpinBtnLeft() { return Images().Alpha[kSpinBtnLeft]; }
TAlphaImage* TResourceManager::XPSpinBtnRight() { return Images().Alpha[kSpinBtnRight]; }
TAlphaImage* TResourceManager::XPSpinGlyphUp() { return Images().Alpha[kSpinGlyphUp]; }
TAlphaImage* TResourceManager::XPSpinGlyphDown() { return Images().Alpha[kSpinGlyphDown]; }
TAlphaImage* TResourceManager::XPSpinGlyphLeft() { return Images().Alpha[kSpinGlyphLeft]; }
TAlphaImage* TResourceManager::XPSpinGlyphRight() { return Images().Alpha[kSpinGlyphRight]; }
gui::TBitmap* TResourceManager::StdArrows() { return Images().StdArrows.get(); }

void FreeExtCtrlsResources() {
  TImages*& images = Loaded();
  delete images;
  // Back to null, so a later request loads a new set and a repeated call does nothing.
  images = nullptr;
}

}  // namespace xpextctrls

TAlphaImage* GetSpeedButtonImage() { return xpextctrls::TResourceManager::SpeedButton(); }

// The states lie one below the other, counted from 0. State 2 at a cell height of 21 in an image
// 18 wide gives 0, 42, 18, 63. The state is not checked against the image's height.
TRect ImageCell(const TAlphaImage& image, int state, int cellHeight) {
  return TRect{0, state * cellHeight, image.Width(), (state + 1) * cellHeight};
}
