// The in-process drag of controls on the mouse capture: automatic start past the threshold,
// enter and move on the target, the drop in its client coordinates, refusal and cancelling.
#include <gtest/gtest.h>

#include "platform/gui/DragDrop.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

struct TDragFixture : ::testing::Test {
  TForm form{nullptr};
  // The form owns both panels, so nothing here deletes them; form has to be declared first because
  // these initialisers use it.
  TPanel* source = new TPanel(&form);
  TPanel* target = new TPanel(&form);
  std::string calls;
  bool accept = true;
  TPoint dropAt;
  ::TObject* endedOn = reinterpret_cast<::TObject*>(1);
  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 100, 400, 200);
    source->SetParent(&form);
    source->SetBounds(10, 10, 100, 80);
    target->SetParent(&form);
    target->SetBounds(200, 10, 100, 80);
    source->DragMode = TDragMode::dmAutomatic;
    // The handler's answer goes back through a; tests turn accept off to make the target refuse.
    target->OnDragOver = [this](::TObject*, ::TObject* src, int, int, TDragState state, bool& a) {
      calls += state == TDragState::dsDragEnter ? "enter " : state == TDragState::dsDragMove ? "move " : "leave ";
      a = accept && src == source;
    };
    target->OnDragDrop = [this](::TObject*, ::TObject*, int x, int y) {
      calls += "drop ";
      dropAt = {x, y};
    };
    // endedOn starts as a non-null marker that is no real object, so finding nullptr later proves
    // this handler ran and was given no target.
    source->OnEndDrag = [this](::TObject*, ::TObject* t, int, int) { endedOn = t; };
    form.Show();
  }
};

}  // namespace

TEST_F(TDragFixture, AnAutomaticDragDropsOnTheAcceptingTarget) {
  bool pressed = false;
  source->OnMouseDown = [&](::TObject*, TMouseButton, TShiftState, int, int) { pressed = true; };
  test::MousePress(source->Handle(), {10, 10});
  test::PumpPending();
  EXPECT_TRUE(source->Dragging());
  EXPECT_FALSE(pressed);  // the press started the drag instead
  test::MouseMove(source->Handle(), {12, 11});  // within the threshold
  test::PumpPending();
  EXPECT_EQ(calls, "");
  // The first move over the target gives "enter", the second "move", and the release "drop" with
  // no "leave" before it. Positions are in the target's client coordinates, so the drop is at 21,
  // 31.
  test::MouseMove(target->Handle(), {20, 30});
  test::MouseMove(target->Handle(), {21, 31});
  test::MouseRelease(target->Handle(), {21, 31});
  test::PumpPending();
  EXPECT_EQ(calls, "enter move drop ");
  EXPECT_EQ(dropAt, (TPoint{21, 31}));
  EXPECT_EQ(endedOn, target);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(DragObject(), nullptr);
}

TEST_F(TDragFixture, ARefusingTargetGetsNoDropAndTheSourceHearsOfNone) {
  accept = false;
  // BeginDrag is given no position, so the pointer is first put over the source.
  test::MouseMove(source->Handle(), {5, 5});
  test::PumpPending();
  source->BeginDrag(true);  // over the source itself, which takes no drops
  test::MouseMove(target->Handle(), {20, 30});
  // Outside every window the capture still follows the mouse: the target hears it leave.
  test::MouseMove(target->Handle(), {500, 500});
  test::MouseRelease(target->Handle(), {500, 500});
  test::PumpPending();
  // A refusing target is still told of entering and leaving; only the drop is withheld.
  EXPECT_EQ(calls, "enter leave ");
  EXPECT_EQ(endedOn, nullptr);
}

TEST_F(TDragFixture, EscapeCancelsAndLosingTheCaptureToo) {
  for (const bool byEscape : {true, false}) {
    // Both rounds share one fixture, so the record and the marker are reset for each.
    calls.clear();
    endedOn = reinterpret_cast<::TObject*>(1);
    test::MouseMove(source->Handle(), {5, 5});
    test::PumpPending();
    source->BeginDrag(true);
    test::MouseMove(target->Handle(), {20, 30});
    test::PumpPending();
    if (byEscape)
      test::KeyClick(form.Handle(), VK_ESCAPE);
    else
      SetCapture(form.Handle());
    // The target accepts here, so a drag still running would add "drop" to the calls.
    test::MouseRelease(target->Handle(), {20, 30});
    test::PumpPending();
    // In the second round the form took the capture itself and has to give it up.
    ReleaseCapture();
    EXPECT_EQ(calls, "enter leave ") << byEscape;
    EXPECT_EQ(endedOn, nullptr) << byEscape;
    EXPECT_FALSE(source->Dragging());
  }
}
