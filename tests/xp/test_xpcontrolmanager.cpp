// The control manager: resource images prepared in the button colours and prepared again when the
// system colours change; and the module's shared images of the arrow and speed buttons.
#include <gtest/gtest.h>

#include "platform/gui/Winapi.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPControlManager.h"
#include "xp/controls/XPExtCtrlsResources.h"

using namespace gui;

namespace {

// Swaps the outer bytes, since a COLORREF holds red in its low byte while the image's pixels hold
// it in bits 16 to 23: 0x2040A0 becomes 0xA04020.
uint32_t Rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The index of the first opaque pixel whose stored colour is `rgb` (0xRRGGBB), -1 when none.
int FindOpaquePixel(const TAlphaImage& image, uint32_t rgb) {
  for (int i = 0; i < image.Width() * image.Height(); ++i)
    if (image.Pixels()[i] == (0xFF000000u | rgb)) return i;
  return -1;
}

// Reads the system colour when built and puts it back when destroyed, so a test that returns early
// through a failed ASSERT still leaves the old colour for the tests after it.
class TSystemColorRestore {
 public:
  explicit TSystemColorRestore(int index) : FIndex(index), FOld(GetSysColor(index)) {}
  ~TSystemColorRestore() { SetSysColors(1, &FIndex, &FOld); }

 private:
  int FIndex;
  COLORREF FOld;
};

}  // namespace

TEST(ControlManager, ManagedImagesFollowTheButtonFaceColour) {
  TAlphaImage raw("XPSPEEDBTN");
  // The silver pixel is looked up in the raw image because preparing replaces that colour. Both
  // images come from the same resource, so one index addresses the same pixel in each.
  const int silver = FindOpaquePixel(raw, 0xC0C0C0);
  ASSERT_GE(silver, 0) << "the speed-button image holds an opaque silver pixel";

  TAlphaImage* managed = nullptr;
  TXPControlManager::CreateAndPrepareAlphaImage(managed, "XPSPEEDBTN");
  // The caller owns the image returned through the variable. The owner is declared before the
  // colour restorer and so destroyed after it: the image still exists while the old colour is
  // being set again.
  std::unique_ptr<TAlphaImage> owner(managed);
  ASSERT_NE(managed, nullptr);
  EXPECT_EQ(managed->ResourceName(), "XPSPEEDBTN");
  EXPECT_NE(TXPControlManager::WindowHandle(), nullptr);
  EXPECT_EQ(managed->Pixels()[silver] & 0xFFFFFF, Rgb(GetSysColor(COLOR_BTNFACE)));

  TSystemColorRestore restore(COLOR_BTNFACE);
  const int index = COLOR_BTNFACE;
  const COLORREF face = 0x2040A0;  // red A0, green 40, blue 20
  SetSysColors(1, &index, &face);
  // Nothing prepares the image again by hand; the call to SetSysColors alone has to bring the new
  // colour into the pixels the test already holds.
  EXPECT_EQ(managed->Pixels()[silver] & 0xFFFFFF, 0xA04020u);
  EXPECT_EQ(managed->Width(), raw.Width());
  EXPECT_EQ(managed->Height(), raw.Height());
  FreeControlManager();  // the list goes before its image
}

TEST(ControlManager, AMissingResourceRaisesAndLeavesTheVariable) {
  TAlphaImage* image = nullptr;
  EXPECT_ANY_THROW(TXPControlManager::CreateAndPrepareAlphaImage(image, "NO-SUCH-IMAGE"));
  // On failure the out variable keeps the null it had before the call, so the caller has nothing
  // to free.
  EXPECT_EQ(image, nullptr);
}

TEST(ExtCtrlsResources, EveryImageHasItsCellLayout) {
  using R = xpextctrls::TResourceManager;
  struct {
    TAlphaImage* image;
    int width, height;
  } const cases[] = {
      {R::SpeedButton(), 20, 138},   {R::SpeedSplit(), 24, 138},     {R::SpeedDropDown(), 11, 138},
      {R::XPSpinBtnUp(), 15, 64},    {R::XPSpinBtnDown(), 15, 64},   {R::XPSpinBtnLeft(), 15, 64},
      {R::XPSpinBtnRight(), 15, 64}, {R::XPSpinGlyphUp(), 7, 24},    {R::XPSpinGlyphDown(), 7, 24},
      {R::XPSpinGlyphLeft(), 6, 28}, {R::XPSpinGlyphRight(), 6, 28},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.image, nullptr);
    EXPECT_EQ(c.image->Width(), c.width);
    EXPECT_EQ(c.image->Height(), c.height);
  }
  EXPECT_EQ(GetSpeedButtonImage(), R::SpeedButton());
  EXPECT_EQ(R::StdArrows()->Width(), 16);
  EXPECT_EQ(R::StdArrows()->Height(), 32);
  // Cells are stacked downwards: cell 2 of height 23 starts at 2 * 23 = 46 and ends at 69. The
  // height of 138 makes six such cells.
  EXPECT_EQ(ImageCell(*R::SpeedButton(), 2, 23), (TRect{0, 46, 20, 69}));
}
