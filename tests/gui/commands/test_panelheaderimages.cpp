// The panel headers' image list: ten 11 x 11 images from the program's resource, or from the black
// PNG of the System folder's "Buttons/" in Documentation Mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "gui/commands/GUIPanelHeaderImages.h"
#include "common/Rt_Locations.h"
#include "gui/GUIManager.h"
#include "platform/Registry.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "tests/support/TestFolders.h"

namespace panelheaderimages {

class PanelHeaderImagesTest : public ::testing::Test {
 protected:
  PanelHeaderImagesTest() {
    std::filesystem::create_directories(FRoot / "inst/System/Buttons");
    ResetLocations(FRoot / "inst/");
    ForgetDocumentationMode();
    FreePanelHeaderImageList();
  }
  ~PanelHeaderImagesTest() override {
    FreePanelHeaderImageList();
    ForgetDocumentationMode();
    ResetLocations();
  }
  static void SetDocumentationMode(bool on) {
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(SpecialKey_SoftwareKorvanAppZeb() + "\\Client", true));
    registry.WriteInteger("Documentation Mode", on ? 1 : 0);
    ForgetDocumentationMode();
  }
  // The image's pixel (premultiplied 0xAARRGGBB).
  static uint32_t PixelOf(gui::TCustomImageList& list, int index, int x, int y) {
    gui::TBitmap image;
    EXPECT_TRUE(list.GetBitmap(index, &image));
    // Rows are 32-bit pixels, bytes blue, green, red, alpha.
    return static_cast<const uint32_t*>(image.ScanLine(y))[x];
  }
  TTestUserFolders FRoot;
};

TEST_F(PanelHeaderImagesTest, TheResourceGivesTenImagesMadeOnce) {
  gui::TCustomImageList* list = CreatePanelHeaderImageList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Width(), 11);
  EXPECT_EQ(list->Height(), 11);
  EXPECT_FALSE(list->Masked);
  EXPECT_EQ(list->Count(), phiCount);
  EXPECT_EQ(CreatePanelHeaderImageList(), list);
  EXPECT_EQ(PanelHeaderImageList(), list);
  // The glyphs are opaque where drawn and clear around them; the hot ones stand on a square.
  EXPECT_EQ(PixelOf(*list, phiClose, 2, 2) >> 24, 0xFFu);
  EXPECT_EQ(PixelOf(*list, phiClose, 0, 5) >> 24, 0u);
  EXPECT_EQ(PixelOf(*list, phiHotClose, 0, 5) >> 24, 0xFFu);
  EXPECT_EQ(PixelOf(*list, phiHotPin, 10, 10) >> 24, 0xFFu);
  EXPECT_EQ(PixelOf(*list, phiPin, 10, 10) >> 24, 0u);
}

TEST_F(PanelHeaderImagesTest, DocumentationModeTakesTheBlackPicture) {
  // A strip of ten cells, each filled with its own grey.
  gui::TPngImage png;
  png.SetSize(110, 11);
  for (int x = 0; x < 110; ++x)
    for (int y = 0; y < 11; ++y) png.SetPixel(x, y, 0xFF000000u | (x / 11 * 0x101010u));
  png.SaveToFile(FRoot / "inst/System/Buttons/PanelHeaderImages_black.png");
  SetDocumentationMode(true);
  gui::TCustomImageList* list = CreatePanelHeaderImageList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Count(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(PixelOf(*list, i, 5, 5), 0xFF000000u | (i * 0x101010u)) << i;
}

TEST_F(PanelHeaderImagesTest, DocumentationModeWithoutThePictureNamesIt) {
  SetDocumentationMode(true);
  try {
    CreatePanelHeaderImageList();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("PanelHeaderImages_black.png"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(PanelHeaderImageList());
}

}  // namespace panelheaderimages
