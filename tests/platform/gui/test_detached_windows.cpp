// Windowed controls whose window is detached to top level while they keep their parent control:
// screen bounds, the client origin, showing with the parent, hit tests, and the parent's window
// taking the detached one with it.
#include <gtest/gtest.h>

#include "platform/gui/DetachedWindows.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

struct DetachedWindowForm : ::testing::Test {
  TForm form{nullptr};
  TCustomControl* host = nullptr;
  TCustomControl* popup = nullptr;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 50, 300, 200);
    host = new TCustomControl(&form);
    host->SetParent(&form);
    host->SetBounds(20, 30, 120, 60);
    popup = new TCustomControl(host);
    popup->SetParent(host);
    popup->SetBounds(5, 10, 40, 20);
    form.Show();
    test::PumpPending();
  }
};

TEST_F(DetachedWindowForm, KeepsItsPlaceAndParentControl) {
  ASSERT_FALSE(IsWindowDetached(popup));
  DetachWindow(popup);
  ASSERT_TRUE(IsWindowDetached(popup));
  EXPECT_EQ(popup->Parent(), host);
  EXPECT_EQ(GetAncestorRoot(popup->Handle()), popup->Handle());
  // The same place on the screen; the bounds are now the screen's.
  EXPECT_EQ(popup->BoundsRect(), Bounds(125, 90, 40, 20));
  EXPECT_EQ(popup->ClientOrigin(), (TPoint{125, 90}));
  popup->SetBounds(400, 300, 50, 25);
  TRect window;
  GetWindowRect(popup->Handle(), window);
  EXPECT_EQ(window, Bounds(400, 300, 50, 25));
  // Left out of the parent's hit tests.
  EXPECT_EQ(host->ControlAtPos({10, 15}, true, true), nullptr);
  // Showing follows the parent.
  EXPECT_TRUE(IsWindowVisible(popup->Handle()));
  host->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(popup->Handle()));
  host->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(popup->Handle()));
}

TEST_F(DetachedWindowForm, GoesWithTheParentsWindow) {
  DetachWindow(popup);
  const HWND detached = popup->Handle();
  host->DestroyHandle();
  EXPECT_FALSE(IsWindow(detached));
  EXPECT_FALSE(popup->HandleAllocated());
  EXPECT_FALSE(IsWindowDetached(popup));
  // A new window is an ordinary child again until detached.
  host->HandleNeeded();
  popup->HandleNeeded();
  EXPECT_EQ(GetAncestorRoot(popup->Handle()), form.Handle());
}

TEST_F(DetachedWindowForm, MovingToAnotherParentEndsIt) {
  DetachWindow(popup);
  popup->SetParent(&form);
  EXPECT_FALSE(IsWindowDetached(popup));
  EXPECT_EQ(GetAncestorRoot(popup->Handle()), form.Handle());
}

}  // namespace
