// The product's start-up picture: shown faded in at the bottom-left of the work area without
// taking activation, hidden faded out and freed, replaced by a new one, and refused files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "api/ProductSplash.h"
#include "base/RT_Exceptions.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/testing/GuiTesting.h"

namespace productsplash_test {

namespace fs = std::filesystem;
using namespace client_api;

class ProductSplash : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    Folder = fs::temp_directory_path() / ("zeb-splash-" + std::to_string(::getpid()));
    fs::create_directories(Folder);
    // A picture whose left half is see-through.
    gui::TPngImage png;
    png.SetSize(60, 40);
    // The top byte of a pixel is its alpha: 00 for the 30 left columns, FF for the rest.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) png.SetPixel(x, y, x < 30 ? 0x00FFFFFFu : 0xFF2040C0u);
    png.SaveToFile((Folder / "splash.png").string());
    // This file exists but cannot be decoded, which is a different case from a missing one.
    std::ofstream((Folder / "notes.png").string()) << "no picture";
  }
  void TearDown() override {
    HideProductStartupForm();
    // Hiding merely starts the fade; the clock has to pass its end for the form to be freed before
    // the next test.
    Clock.Advance(2000);
    fs::remove_all(Folder);
  }
  std::string File(const char* name) const { return (Folder / name).string(); }
  gui::test::TFakeClock Clock;
  gui::test::TMonitorOverride Monitors{{{::Rect(0, 0, 800, 600), ::Rect(0, 0, 800, 560), true}}};
  fs::path Folder;
};

TEST_F(ProductSplash, ShowsFadingInAtTheBottomLeftWithoutActivationAndHidesFadingOut) {
  const gui::HWND active = gui::GetActiveWindow();
  ShowProductStartupForm(File("splash.png"));
  gui::TCustomForm* form = ProductStartupForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(gui::IsWindowVisible(form->Handle()));
  EXPECT_EQ(gui::GetActiveWindow(), active) << "it never takes activation";
  gui::TRect r;
  gui::GetWindowRect(form->Handle(), r);
  // The work area ends at 560, above the screen's 600, so a picture 40 high starts at 560 - 40 =
  // 520.
  EXPECT_EQ(r, ::Rect(0, 520, 60, 560));
  const struct {
    int Ms, Alpha;
  } fadeIn[] = {{0, 0}, {20, 5}, {200, 55}, {780, 250}, {500, 250}};
  // The steps add up to 0, 20, 220, 1000 and 1500 ms. Alpha grows by 5 every 20 ms, so 220 ms give
  // 55, and it stops at 250.
  for (const auto& step : fadeIn) {
    Clock.Advance(step.Ms);
    EXPECT_EQ(ProductStartupAlpha(), step.Alpha) << step.Ms;
  }
  HideProductStartupForm();
  Clock.Advance(100);
  // Five steps of 5 down from 250.
  EXPECT_EQ(ProductStartupAlpha(), 225);
  // The other 45 steps take 225 down to 0.
  Clock.Advance(900);
  EXPECT_EQ(ProductStartupForm(), nullptr) << "freed after the fade";
  HideProductStartupForm();  // none: nothing
}

TEST_F(ProductSplash, ANewPictureReplacesOneStillFadingInAndRefusedFilesLeaveItAlone) {
  ShowProductStartupForm(File("splash.png"));
  Clock.Advance(100);
  gui::TCustomForm* first = ProductStartupForm();
  // Kept as a handle, because the form itself is gone after the next call.
  const gui::HWND firstWindow = first->Handle();
  ShowProductStartupForm(File("splash.png"));
  EXPECT_FALSE(gui::IsWindow(firstWindow)) << "the old one is freed first";
  EXPECT_EQ(ProductStartupAlpha(), 0) << "the new one fades in afresh";
  Clock.Advance(100);
  gui::TCustomForm* second = ProductStartupForm();
  // A missing file is ignored without an error, whereas an unreadable one raises an exception that
  // names it.
  ShowProductStartupForm(File("missing.png"));
  EXPECT_EQ(ProductStartupForm(), second);
  try {
    ShowProductStartupForm(File("notes.png"));
    ADD_FAILURE() << "no error";
  } catch (const ::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("notes.png"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ProductStartupForm(), second);
  Clock.Advance(20);
  // 100 ms before the refused files gave 25, and 20 ms more add 5.
  EXPECT_EQ(ProductStartupAlpha(), 30) << "its fade goes on";
}

}  // namespace productsplash_test
