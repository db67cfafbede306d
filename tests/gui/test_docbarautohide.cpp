// An auto-hidden document bar: an 8-pixel strip without buttons; resting on it pops its buttons out
// at its top-left corner, and they return the interval after the mouse went elsewhere, at a click
// outside or a double click inside. The waits run on the fake clock; the mouse is injected.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/documents/XPDocBar.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"

namespace docbar_autohide_test {

class DocBarAutoHide : public ::testing::Test {
 protected:
  DocBarAutoHide() {
    gui::Application->Initialize();
    Form = std::make_unique<gui::TForm>(nullptr);
    Form->SetBounds(100, 80, 700, 400);
    Bar = new TXPDocBarControl(Form.get());
    Bar->SetParent(Form.get());
    Bar->SetBounds(20, 40, 600, 30);
    Bar->SetAutoHideHeight(8);
    Bar->SetAutoHide(true);
    Form->Show();
    Bar->HandleNeeded();
    for (const char* name : {"a.txt", "b.txt"}) Bar->AddItem(name, std::string("/work/") + name, -1, nullptr, -1, "", "", "", -1);
    Bar->OnBeforeAutoPopup = [this](::TObject*) { ++Before; };
    Bar->OnAfterAutoPopup = [this](::TObject*) { ++After; };
    gui::test::PumpPending();
  }
  ~DocBarAutoHide() override { Form.reset(); }
  // Rests on the strip until the popup shows.
  void PopOut() {
    gui::test::MouseMove(Bar->Handle(), gui::TPoint{10, 3});
    gui::test::PumpPending();
    Clock.Advance(299);
    ASSERT_FALSE(Bar->AutoPoppedUp());
    Clock.Advance(1);
    ASSERT_TRUE(Bar->AutoPoppedUp());
  }
  gui::test::TFakeClock Clock;
  std::unique_ptr<gui::TForm> Form;
  TXPDocBarControl* Bar = nullptr;
  int Before = 0, After = 0;
};

TEST_F(DocBarAutoHide, RestingPopsTheButtonsOutAtTheCornerAndTheyComeBackAfterTheMouseLeft) {
  EXPECT_EQ(Bar->Height(), 8);
  PopOut();
  EXPECT_EQ(Before, 1);
  gui::TRect popup;
  gui::GetWindowRect(Bar->AutoPopupWindow()->Handle(), popup);
  const gui::TPoint corner = Bar->ClientToScreen(gui::TPoint{0, 0});
  EXPECT_EQ(popup.Left, corner.X);
  EXPECT_EQ(popup.Top, corner.Y);
  EXPECT_EQ(popup.Width(), 600);
  EXPECT_EQ(popup.Height(), 24);  // one line of 20-pixel buttons within the 2-pixel margins
  EXPECT_EQ(Bar->Height(), 8);    // the strip itself stays thin

  // Inside the popup nothing closes it; a movement outside starts the wait, another restarts it.
  gui::test::MouseMove(Bar->AutoPopupWindow()->Handle(), gui::TPoint{50, 10});
  Clock.Advance(1000);
  EXPECT_TRUE(Bar->AutoPoppedUp());
  gui::test::MouseMove(Form->Handle(), gui::TPoint{300, 300});
  Clock.Advance(200);
  gui::test::MouseMove(Form->Handle(), gui::TPoint{310, 300});
  Clock.Advance(200);
  EXPECT_TRUE(Bar->AutoPoppedUp());
  // Back inside cancels the wait.
  gui::test::MouseMove(Bar->AutoPopupWindow()->Handle(), gui::TPoint{50, 10});
  Clock.Advance(500);
  EXPECT_TRUE(Bar->AutoPoppedUp());
  gui::test::MouseMove(Form->Handle(), gui::TPoint{300, 300});
  Clock.Advance(299);
  EXPECT_TRUE(Bar->AutoPoppedUp());
  Clock.Advance(1);
  EXPECT_FALSE(Bar->AutoPoppedUp());
  EXPECT_EQ(After, 1);
  EXPECT_EQ(Bar->Height(), 8);
  EXPECT_FALSE(Bar->AutoPopupWindow()->Visible());
}

TEST_F(DocBarAutoHide, LeavingBeforeTheIntervalOrAClickOutsideOrADoubleClickInside) {
  // Leaving the strip before the interval: nothing pops out.
  gui::test::MouseMove(Bar->Handle(), gui::TPoint{10, 3});
  gui::test::PumpPending();
  Clock.Advance(100);
  gui::test::MouseMove(Form->Handle(), gui::TPoint{300, 300});
  gui::test::PumpPending();
  Clock.Advance(500);
  EXPECT_FALSE(Bar->AutoPoppedUp());
  EXPECT_EQ(Before, 0);

  PopOut();
  gui::test::MouseClick(Form->Handle(), gui::TPoint{300, 300});
  gui::test::PumpPending();
  EXPECT_FALSE(Bar->AutoPoppedUp());

  gui::test::MouseMove(Form->Handle(), gui::TPoint{320, 310});
  gui::test::PumpPending();
  PopOut();
  const HWND popup = Bar->AutoPopupWindow()->Handle();
  gui::test::MouseClick(popup, gui::TPoint{590, 10});
  gui::test::MouseClick(popup, gui::TPoint{590, 10});
  gui::test::PumpPending();
  EXPECT_FALSE(Bar->AutoPoppedUp());
  EXPECT_EQ(After, 2);
}

}  // namespace docbar_autohide_test
