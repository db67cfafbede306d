// The splitter: a drag resizes its neighbour within MinSize and the room the parent leaves, asks
// DoCanResize for each proposal and ends with StopSizing; live and deferred resizing, both sides,
// a refused proposal, a neighbour freed during the drag, and the bevel.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// Counts the calls to the two virtual methods and can refuse sizes, so the tests see how often the
// splitter asks and when it stops.
class TCountingSplitter : public TSplitter {
 public:
  explicit TCountingSplitter(TComponent* owner) : TSplitter(owner) {}
  int Proposals = 0;
  int Stops = 0;
  int Largest = 10000;  // proposals above it are refused

 protected:
  bool DoCanResize(int& newSize) override {
    ++Proposals;
    // A size above Largest is refused without asking the base class, but it has already been
    // counted as a proposal.
    return newSize <= Largest && TSplitter::DoCanResize(newSize);
  }
  void StopSizing() override {
    TSplitter::StopSizing();
    ++Stops;
  }
};

struct TSplitterForm : ::testing::Test {
  // The controls are created with the form as owner, which frees them, so the fixture has no
  // deletes of its own.
  TForm form{nullptr};
  TPanel* side = new TPanel(&form);
  TCountingSplitter* splitter = new TCountingSplitter(&form);
  TPanel* rest = new TPanel(&form);
  void Build(TAlign align) {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(40, 40, 400, 200);
    side->SetAlign(align);
    splitter->SetAlign(align);
    if (align == TAlign::alLeft || align == TAlign::alRight) {
      side->SetWidth(100);
    } else {
      side->SetHeight(60);
      // A horizontal splitter is given its thickness here; for the left and right cases the tests
      // rely on the default width of 3.
      splitter->SetHeight(3);
    }
    rest->SetAlign(TAlign::alClient);
    for (TControl* c : std::vector<TControl*>{side, splitter, rest}) c->SetParent(&form);
    form.Show();
    test::PumpPending();
  }
  // Pumps after every step, so each move is handled before the next is queued. The button stays
  // down until Release.
  void Drag(TPoint from, std::initializer_list<TPoint> to) {
    test::MousePress(form.Handle(), from);
    test::PumpPending();
    for (TPoint p : to) {
      test::MouseMove(form.Handle(), p);
      test::PumpPending();
    }
  }
  void Release(TPoint at) {
    test::MouseRelease(form.Handle(), at);
    test::PumpPending();
  }
};

}  // namespace

TEST_F(TSplitterForm, ADragResizesTheNeighbourLiveWithinItsLimits) {
  Build(TAlign::alLeft);
  ASSERT_EQ(splitter->BoundsRect(), Bounds(100, 0, 3, 200));
  int moved = 0;
  splitter->OnMoved = [&](::TObject*) { ++moved; };
  // The pointer moves 50 to the right of the press, so the width goes from 100 to 150.
  Drag({101, 50}, {{151, 50}});
  EXPECT_TRUE(splitter->Sizing());
  EXPECT_EQ(side->Width(), 150);
  EXPECT_EQ(splitter->Left(), 150);  // the splitter follows its neighbour
  EXPECT_EQ(rest->Left(), 153);
  // The pointer asks for 100 + (5 - 101) = 4, which is raised to 30.
  test::MouseMove(form.Handle(), {5, 50});  // below MinSize
  test::PumpPending();
  EXPECT_EQ(side->Width(), 30);
  test::MouseMove(form.Handle(), {399, 50});  // the client area keeps MinSize
  test::PumpPending();
  EXPECT_EQ(side->Width(), 400 - 3 - 30);
  Release({399, 50});
  EXPECT_FALSE(splitter->Sizing());
  EXPECT_EQ(splitter->Stops, 1);
  // One proposal for each of the three moves; the press and the release add none.
  EXPECT_EQ(splitter->Proposals, 3);
  EXPECT_EQ(moved, 3);
  EXPECT_EQ(rest->Width(), 30);
}

TEST_F(TSplitterForm, WithoutLiveResizingTheNeighbourTakesTheSizeAtTheRelease) {
  Build(TAlign::alRight);
  splitter->ResizeStyle = TResizeStyle::rsNone;
  ASSERT_EQ(splitter->BoundsRect(), Bounds(297, 0, 3, 200));
  // On the right side the neighbour grows as the pointer moves left: 10 pixels propose 110, then
  // 40 propose 140. Neither is applied before the release.
  Drag({298, 50}, {{288, 50}, {258, 50}});
  EXPECT_EQ(side->Width(), 100);
  EXPECT_EQ(splitter->Proposals, 2);
  Release({258, 50});
  EXPECT_EQ(side->Width(), 140);
  EXPECT_EQ(side->Left(), 260);
  EXPECT_EQ(splitter->Left(), 257);
}

TEST_F(TSplitterForm, ARefusedProposalKeepsTheSizeAndTopSplittersWorkVertically) {
  Build(TAlign::alTop);
  splitter->Largest = 90;
  // The first move proposes 60 + 20 = 80, the second 60 + 60 = 120, which is above Largest.
  Drag({50, 61}, {{50, 81}, {50, 121}});
  EXPECT_EQ(side->Height(), 80);  // 120 was refused
  // Letting go at the refused position must not apply that size after all.
  Release({50, 121});
  EXPECT_EQ(side->Height(), 80);
  EXPECT_EQ(splitter->Top(), 80);
}

TEST_F(TSplitterForm, WithoutANeighbourNothingSizesAndAFreedNeighbourEndsTheDrag) {
  Build(TAlign::alLeft);
  side->SetAlign(TAlign::alNone);  // no longer aligned with the splitter, and away from it
  side->SetBounds(150, 150, 40, 40);
  // With no neighbour the splitter lies at the form's left edge, so the press at x = 1 below does
  // hit it.
  ASSERT_EQ(splitter->Left(), 0);
  Drag({1, 50}, {{40, 50}});
  EXPECT_FALSE(splitter->Sizing());
  Release({40, 50});
  side->SetAlign(TAlign::alLeft);
  side->SetWidth(100);
  test::PumpPending();
  Drag({101, 50}, {{120, 50}});
  ASSERT_TRUE(splitter->Sizing());
  // Freed in the middle of a drag: the splitter must drop its reference, as the move and release
  // below still arrive.
  delete side;
  side = nullptr;
  EXPECT_FALSE(splitter->Sizing());
  test::MouseMove(form.Handle(), {60, 50});
  Release({60, 50});
}

TEST_F(TSplitterForm, PaintFillsWithColourDrawsTheBevelAndRunsOnPaint) {
  Build(TAlign::alLeft);
  // Six pixels leave plain columns between the bevel's lines: x and x + 5 are the edges, x + 2
  // lies inside.
  splitter->SetWidth(6);
  splitter->SetColor(clRed);
  int painted = 0;
  splitter->OnPaint = [&](::TObject*) { ++painted; };
  auto image = test::GetWindowImage(form.Handle());
  const int x = splitter->Left();
  // The mask drops the top byte of the pixel, leaving the colour alone to compare.
  EXPECT_EQ(test::PixelAt(*image, x + 2, 50) & 0xFFFFFF, clRed);
  EXPECT_GE(painted, 1);
  splitter->SetBeveled(true);
  image = test::GetWindowImage(form.Handle());
  EXPECT_EQ(static_cast<COLORREF>(test::PixelAt(*image, x, 50)), ColorToRGBValue(clBtnHighlight));
  EXPECT_EQ(static_cast<COLORREF>(test::PixelAt(*image, x + 5, 50)), ColorToRGBValue(clBtnShadow));
  EXPECT_EQ(test::PixelAt(*image, x + 2, 50) & 0xFFFFFF, clRed);
}
