// The control under the pointer: CM_MOUSELEAVE and CM_MOUSEENTER as the pointer moves between
// graphic and windowed controls, the leave when it leaves the layer's windows, the message's own
// parameters reaching the hooks, a freed control forgotten; and the cursor-changed notification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

std::vector<std::string>* gLog = nullptr;

// A graphic control that records its enter and leave hooks with their WParam.
class TTracked : public TGraphicControl {
 public:
  explicit TTracked(TComponent* owner) : TGraphicControl(owner) {}
  int CursorChanges = 0;

 protected:
  void MouseEnter(TMessage& m) override {
    if (gLog) gLog->push_back("enter " + Name() + " " + std::to_string(m.WParam));
    TGraphicControl::MouseEnter(m);
  }
  void MouseLeave(TMessage& m) override {
    if (gLog) gLog->push_back("leave " + Name() + " " + std::to_string(m.WParam));
    TGraphicControl::MouseLeave(m);
  }
  void CursorChanged() override { ++CursorChanges; }
};

struct TTrackingFixture : ::testing::Test {
  std::vector<std::string> log;
  TForm form{nullptr};
  TTracked* a = new TTracked(&form);
  TTracked* b = new TTracked(&form);
  TPanel* panel = new TPanel(&form);
  void SetUp() override {
    gLog = &log;
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 100, 300, 100);
    a->SetName("A");
    b->SetName("B");
    a->SetBounds(10, 10, 50, 50);
    b->SetBounds(70, 10, 50, 50);
    panel->SetBounds(130, 10, 50, 50);
    for (TControl* c : std::vector<TControl*>{a, b, panel}) c->SetParent(&form);
    panel->OnMouseEnter = [this](::TObject*) { log.push_back("enter panel"); };
    panel->OnMouseLeave = [this](::TObject*) { log.push_back("leave panel"); };
    form.Show();
    test::MouseMove(form.Handle(), {250, 80});  // over the form only
    test::PumpPending();
    log.clear();
  }
  void TearDown() override { gLog = nullptr; }
  void MoveTo(TPoint p) {
    test::MouseMove(form.Handle(), p);
    test::PumpPending();
  }
};

}  // namespace

TEST_F(TTrackingFixture, EnterAndLeaveFollowThePointerBetweenControls) {
  MoveTo({20, 20});
  MoveTo({25, 25});  // within the same control: nothing new
  MoveTo({80, 20});
  MoveTo({140, 20});
  MoveTo({250, 80});
  EXPECT_EQ(log, (std::vector<std::string>{"enter A 0", "leave A 0", "enter B 0", "leave B 0", "enter panel",
                                           "leave panel"}));
}

TEST_F(TTrackingFixture, LeavingTheWindowsLeavesTheControl) {
  MoveTo({20, 20});
  // The pointer left the native window while over a window of the layer: the moves there decide.
  PostMessage(form.Handle(), WM_MOUSELEAVE, 0, MAKELPARAM(120, 120));
  test::PumpPending();
  EXPECT_EQ(log, std::vector<std::string>{"enter A 0"});
  // Over none of them: the control is left.
  PostMessage(form.Handle(), WM_MOUSELEAVE, 0, MAKELPARAM(900, 700));
  test::PumpPending();
  EXPECT_EQ(log, (std::vector<std::string>{"enter A 0", "leave A 0"}));
}

TEST_F(TTrackingFixture, AMarkerInWParamReachesTheHookAndTheEventsFire) {
  int entered = 0, left = 0;
  a->OnMouseEnter = [&](::TObject*) { ++entered; };
  a->OnMouseLeave = [&](::TObject*) { ++left; };
  a->Perform(CM_MOUSEENTER, 224, 0);
  a->Perform(CM_MOUSELEAVE, 224, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"enter A 224", "leave A 224"}));
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
}

TEST_F(TTrackingFixture, AFreedControlIsForgotten) {
  MoveTo({20, 20});
  delete a;
  a = nullptr;
  MoveTo({80, 20});  // no leave to the freed control
  EXPECT_EQ(log, (std::vector<std::string>{"enter A 0", "enter B 0"}));
}

TEST_F(TTrackingFixture, ACursorChangeNotifiesOnce) {
  EXPECT_EQ(a->Cursor(), crDefault);
  a->SetCursor(crHandPoint);
  a->SetCursor(crHandPoint);
  EXPECT_EQ(a->Cursor(), crHandPoint);
  EXPECT_EQ(a->CursorChanges, 1);
}
