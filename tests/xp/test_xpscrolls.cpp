// The scroll bar: range and page size with the reachable maximum, clamped requests, the layout of
// buttons, track and thumb, thumb dragging, the arrow's repeat on the fake clock, double clicks,
// and the keys with their end-of-scroll report.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/XPScrolls.h"

using namespace gui;

namespace {

struct ScrollForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TCustomXPScrollBar* bar = nullptr;
  int changes = 0;
  std::vector<TScrollCode> codes;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 200);
    bar = new TCustomXPScrollBar(&form);
    bar->SetParent(&form);
    bar->SetBounds(10, 10, 200, 17);
    bar->OnChange = [this](::TObject*) { ++changes; };
    bar->OnScroll = [this](::TObject*, TScrollCode code, int&) { codes.push_back(code); };
    form.Show();
    test::PumpPending();
  }
  HWND H() { return bar->Handle(); }
  void Release(TPoint p) {
    test::MouseRelease(H(), p);
    test::PumpPending();
  }
};

}  // namespace

TEST_F(ScrollForm, RangeAndPageSizeLimitThePosition) {
  EXPECT_EQ(bar->UsedMax(), 100);
  bar->SetParams(500, 0, 100);  // clamped, and the change is reported once
  EXPECT_EQ(bar->Position(), 100);
  EXPECT_EQ(changes, 1);
  bar->SetParams(-5, 0, 100);
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_EQ(changes, 2);
  bar->SetParams(0, 10, 5);  // max below min: nothing
  EXPECT_EQ(changes, 2);

  bar->SetPageSize(0);
  EXPECT_EQ(bar->UsedMax(), 100);  // page size 0 never reaches Max + 1
  bar->SetPageSize(10);
  EXPECT_EQ(bar->UsedMax(), 91);
  bar->SetPageSize(500);  // at most the whole range
  EXPECT_EQ(bar->PageSize(), 101);
  EXPECT_EQ(bar->UsedMax(), 0);

  // One page: the thumb fills the track right after the start button; dragging keeps Min.
  const TRect thumb = bar->ThumbRect();
  EXPECT_EQ(thumb.Left, bar->BtnSize());
  EXPECT_EQ(thumb.Right, 200 - bar->BtnSize());
  test::MouseMove(H(), {100, 8});
  test::MousePress(H(), {100, 8});
  test::MouseMove(H(), {150, 8});
  Release({150, 8});
  EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ScrollForm, ButtonSizesFollowTheBarAndShowButtons) {
  EXPECT_EQ(bar->BtnSize(), 17);
  bar->SetBounds(10, 10, 20, 17);  // shorter than twice its breadth
  EXPECT_EQ(bar->BtnSize(), 10);
  EXPECT_EQ(bar->EndButtonRect().Left, bar->StartButtonRect().Right);  // a track of length 0
  bar->SetBounds(10, 10, 200, 17);
  bar->SetShowButtons(false);
  EXPECT_EQ(bar->BtnSize(), 0);
  EXPECT_EQ(bar->ThumbRect().Left, 0);

  bar->SetShowButtons(true);
  bar->SetPageSize(50);  // a thumb of a third of the track
  bar->SetPosition(50);
  EXPECT_EQ(bar->ElementAt({5, 8}), pseStartButton);
  EXPECT_EQ(bar->ElementAt({195, 8}), pseEndButton);
  EXPECT_EQ(bar->ElementAt({bar->ThumbRect().Left + 2, 8}), pseThumb);
  EXPECT_EQ(bar->ElementAt({bar->ThumbRect().Left - 2, 8}), pseBeforeThumb);
  EXPECT_EQ(bar->ElementAt({bar->ThumbRect().Right, 8}), pseAfterThumb);
}

TEST_F(ScrollForm, HeldArrowRepeatsAfter200ThenEvery30Ms) {
  test::MouseMove(H(), {190, 8});
  test::MousePress(H(), {190, 8});
  test::PumpPending();
  EXPECT_EQ(bar->Position(), 1);  // at once
  clock.Advance(199);
  EXPECT_EQ(bar->Position(), 1);
  clock.Advance(1);
  EXPECT_EQ(bar->Position(), 2);
  clock.Advance(30);
  EXPECT_EQ(bar->Position(), 3);
  clock.Advance(90);
  EXPECT_EQ(bar->Position(), 6);
  Release({190, 8});
  clock.Advance(300);
  EXPECT_EQ(bar->Position(), 6);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), scEndScroll);

  // A double click on the arrow: two press sequences, two immediate steps.
  clock.Advance(1000);
  test::MousePress(H(), {190, 8});
  Release({190, 8});
  test::MousePress(H(), {190, 8});  // within the double-click time
  Release({190, 8});
  EXPECT_EQ(bar->Position(), 8);
}

TEST_F(ScrollForm, ThumbDragAndKeys) {
  bar->SetPageSize(10);
  const TRect thumb = bar->ThumbRect();
  const int grab = thumb.Left + 2;
  test::MouseMove(H(), {grab, 8});
  test::MousePress(H(), {grab, 8});
  test::MouseMove(H(), {grab + 83, 8});
  test::PumpPending();
  EXPECT_GT(bar->Position(), 40);
  EXPECT_EQ(codes.back(), scTrack);
  test::MouseMove(H(), {280, 8});  // beyond the end
  Release({280, 8});
  EXPECT_EQ(bar->Position(), bar->UsedMax());
  EXPECT_EQ(codes[codes.size() - 2], scPosition);
  EXPECT_EQ(codes.back(), scEndScroll);

  bar->SetFocus();
  test::PumpPending();
  codes.clear();
  test::KeyClick(H(), VK_HOME);
  test::PumpPending();
  EXPECT_EQ(bar->Position(), 0);
  test::KeyClick(H(), VK_END);
  test::PumpPending();
  EXPECT_EQ(bar->Position(), bar->UsedMax());
  const std::vector<TScrollCode> expected{scTop, scEndScroll, scBottom, scEndScroll};
  EXPECT_EQ(codes, expected);
  test::KeyClick(H(), VK_LEFT);
  test::PumpPending();
  EXPECT_EQ(bar->Position(), bar->UsedMax() - 1);
}

TEST_F(ScrollForm, AlignmentSetsTheKindAndTheButtonsFollowIt) {
  struct TAlignCase {
    TAlign align;
    TScrollBarKind kind;
  };
  // From a horizontal bar: each alignment in turn, the kind kept by those that name no side.
  const TAlignCase cases[] = {{TAlign::alLeft, sbVertical},    {TAlign::alClient, sbVertical},
                              {TAlign::alTop, sbHorizontal},   {TAlign::alNone, sbHorizontal},
                              {TAlign::alRight, sbVertical},   {TAlign::alBottom, sbHorizontal}};
  for (const TAlignCase& c : cases) {
    bar->SetAlign(c.align);
    test::PumpPending();
    EXPECT_EQ(bar->Kind(), c.kind) << static_cast<int>(c.align);
  }
  // Placed by its parent along the left side: the buttons take the breadth across the bar, not
  // half of it as they would while the bar still counted as horizontal.
  bar->SetAlign(TAlign::alNone);
  bar->SetKind(sbHorizontal);
  bar->SetBounds(10, 10, 17, 120);
  bar->SetAlign(TAlign::alLeft);
  test::PumpPending();
  ASSERT_EQ(bar->Kind(), sbVertical);
  ASSERT_GT(bar->ClientHeight(), 2 * bar->ClientWidth());
  EXPECT_EQ(bar->BtnSize(), bar->ClientWidth());
  EXPECT_EQ(bar->EndButtonRect().Bottom, bar->ClientHeight());
}
