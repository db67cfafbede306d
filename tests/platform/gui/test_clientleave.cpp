// Client-area mouse-leave tracking: one WM_MOUSELEAVE when the pointer moves from the tracked
// window to another, none while it stays, none after a cancel; the lookup entry of the call.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/NonClientTracking.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A panel that counts the mouse-leave messages it gets.
class TLeaveCountingPanel : public TPanel {
 public:
  using TPanel::TPanel;
  int Leaves = 0;

 protected:
  void WndProc(TMessage& msg) override {
    if (msg.Msg == WM_MOUSELEAVE && msg.LParam == 0) ++Leaves;
    TPanel::WndProc(msg);
  }
};

TEST(ClientMouseLeave, OneLeaveWhenThePointerGoesToAnotherWindowAndNoneAfterACancel) {
  TForm form(nullptr);
  form.SetBounds(100, 100, 300, 200);
  auto* first = new TLeaveCountingPanel(&form);
  first->SetParent(&form);
  first->SetBounds(10, 10, 100, 100);
  auto* second = new TLeaveCountingPanel(&form);
  second->SetParent(&form);
  second->SetBounds(150, 10, 100, 100);
  form.Show();
  test::PumpPending();
  auto track = reinterpret_cast<TTrackMouseEventProc>(GetSystemProcAddress("user32.dll", "TrackMouseEvent"));
  ASSERT_NE(track, nullptr);
  TTrackMouseEvent request;
  request.dwFlags = TME_LEAVE;
  request.hwndTrack = first->Handle();
  ASSERT_TRUE(track(&request));
  test::MouseMove(first->Handle(), {20, 20});
  test::PumpPending();
  EXPECT_EQ(first->Leaves, 0) << "still inside";
  test::MouseMove(second->Handle(), {20, 20});
  test::PumpPending();
  EXPECT_EQ(first->Leaves, 1);
  test::MouseMove(first->Handle(), {30, 30});
  test::MouseMove(second->Handle(), {30, 30});
  test::PumpPending();
  EXPECT_EQ(first->Leaves, 1) << "one leave per request";

  ASSERT_TRUE(track(&request));
  request.dwFlags = TME_LEAVE | TME_CANCEL;
  ASSERT_TRUE(track(&request));
  test::MouseMove(second->Handle(), {40, 40});
  test::PumpPending();
  EXPECT_EQ(first->Leaves, 1);
  EXPECT_EQ(second->Leaves, 0);
}

}  // namespace
