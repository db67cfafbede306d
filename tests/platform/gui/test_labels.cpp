// Labels: the automatic sizing rule by alignment and Align, the replaceable text-drawing step with
// its measure mode, the layout of the drawn caption and the ellipsis.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// Each test gets its own fixture object and so its own form, which stays hidden until the test
// calls Show. The sizing tests never do, so they measure labels on a form that was not shown.
struct TLabelForm : ::testing::Test {
  TForm form{nullptr};
  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(50, 50, 300, 200);
    form.SetColor(clWhite);
  }
  // The caption is set last, when the parent and the 80 x 30 bounds are in place, so automatic
  // sizing starts from a known rectangle. AutoSize keeps its default, and tests that need a fixed
  // size turn it off afterwards.
  TLabel* NewLabel(std::string_view caption) {
    auto* l = new TLabel(&form);
    l->SetParent(&form);
    l->SetBounds(100, 40, 80, 30);
    l->SetCaption(caption);
    return l;
  }
};

// Records the calls of the text-drawing step and measures as a fixed 40 x 12 rectangle.
class TStepLabel : public TCustomLabel {
 public:
  explicit TStepLabel(TComponent* owner) : TCustomLabel(owner) {}
  std::vector<UINT> Flags;
  std::vector<TRect> Rects;

 protected:
  // The rectangle is recorded before it is changed, so Rects holds what the label passed in and
  // not the measure handed back. Without DT_CALCRECT the step leaves the rectangle alone and draws
  // nothing.
  void DoDrawText(TRect& rect, UINT flags) override {
    Flags.push_back(flags);
    Rects.push_back(rect);
    if (flags & DT_CALCRECT) rect = Bounds(rect.Left, rect.Top, 40, 12);
  }
};

// The first row, from the top, that holds a pixel other than white in the control's area.
int FirstInkRow(TBitmap& image, const TRect& area) {
  // Rows run in the outer loop, so the first hit is the topmost one. The mask drops the high byte
  // of the pixel, and an area that is all white gives -1.
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if ((test::PixelAt(image, x, y) & 0xFFFFFF) != 0xFFFFFF) return y - area.Top;
  return -1;
}

}  // namespace

TEST_F(TLabelForm, AutoSizeFollowsTheAlignmentRule) {
  const TLabel* natural = NewLabel("Some caption");
  // This measured size is the reference for each row of the table below, which uses the same
  // caption.
  const int w = natural->Width(), h = natural->Height();
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 5);
  EXPECT_EQ(natural->BoundsRect(), Bounds(100, 40, w, h));

  struct TCase {
    TAlign align;
    TAlignment alignment;
    bool widthFollows, heightFollows;
    int left;  // for unaligned labels
  };
  // A right-justified label starts with its right edge at 100 + 80 = 180. If the caption measured
  // 70 wide, its left would have to move from 100 to 110, hence 180 - w.
  const TCase cases[] = {
      {TAlign::alNone, TAlignment::taLeftJustify, true, true, 100},
      {TAlign::alNone, TAlignment::taCenter, true, true, 100},
      {TAlign::alNone, TAlignment::taRightJustify, true, true, 180 - w},  // the right edge stays
      {TAlign::alTop, TAlignment::taLeftJustify, false, true, 0},
      {TAlign::alBottom, TAlignment::taRightJustify, false, true, 0},
      {TAlign::alLeft, TAlignment::taLeftJustify, true, false, 0},
      {TAlign::alRight, TAlignment::taLeftJustify, true, false, 0},
      {TAlign::alClient, TAlignment::taLeftJustify, false, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align) * 10 + static_cast<int>(c.alignment));
    auto* l = new TLabel(&form);
    // Automatic sizing is off until the end, so alignedW and alignedH hold the size that alignment
    // alone gives. Turning it on is then the one step that may change the size.
    l->SetAutoSize(false);
    l->SetParent(&form);
    l->SetBounds(100, 40, 80, 30);
    l->SetAlignment(c.alignment);
    l->SetAlign(c.align);
    const int alignedW = l->Width(), alignedH = l->Height();
    l->SetCaption("Some caption");
    l->SetAutoSize(true);
    EXPECT_EQ(l->Width(), c.widthFollows ? w : alignedW);
    EXPECT_EQ(l->Height(), c.heightFollows ? h : alignedH);
    if (c.align == TAlign::alNone) {
      EXPECT_EQ(l->Left(), c.left);
    }
    // A label left behind would still occupy its edge of the form when the next one is aligned.
    delete l;
  }
}

TEST_F(TLabelForm, WordWrapKeepsTheWidthToBreakInAndAnEmptyCaptionStaysOneLineHigh) {
  TLabel* one = NewLabel("word");
  const int lineHeight = one->Height();
  TLabel* l = NewLabel("");
  // Asking for the adjustment directly keeps the check independent of whether setting an empty
  // caption triggers one.
  l->AdjustBounds();
  EXPECT_EQ(l->Height(), lineHeight);
  // With automatic sizing on, the width of 60 could be replaced by the text's own width before the
  // wrapping caption is set.
  l->SetAutoSize(false);
  l->SetWidth(60);
  l->SetWordWrap(true);
  l->SetCaption("many words that wrap over several lines");
  l->SetAutoSize(true);
  // The width may shrink to the longest line, so 60 is an upper bound and not the exact result.
  EXPECT_LE(l->Width(), 60);
  EXPECT_GE(l->Height(), 3 * lineHeight);
}

TEST_F(TLabelForm, TheTextStepMeasuresOnTheScreenAndDrawsIntoTheClientRectangle) {
  auto* l = new TStepLabel(&form);
  l->SetParent(&form);
  l->SetBounds(10, 10, 80, 30);
  l->SetCaption("anything");
  ASSERT_FALSE(l->Flags.empty());
  EXPECT_EQ(l->Flags.back(), DT_EXPANDTABS | DT_CALCRECT);
  // The measuring rectangle starts at 0, 0 although the label sits at 10, 10, and it still has the
  // size from before the measurement.
  EXPECT_EQ(l->Rects.back(), Rect(0, 0, 80, 30));
  EXPECT_EQ(l->BoundsRect(), Bounds(10, 10, 40, 12));  // the step's measure decides the size
  l->SetWordWrap(true);
  EXPECT_EQ(l->Flags.back(), DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK);
  // Emptying both records leaves only the calls made from Show onwards for the checks below.
  l->Flags.clear();
  l->Rects.clear();
  form.Show();
  // The image is dropped; the call is here to make the window paint.
  test::GetWindowImage(form.Handle());
  ASSERT_FALSE(l->Flags.empty());
  EXPECT_EQ(l->Flags.back() & DT_CALCRECT, 0u);
  EXPECT_EQ(l->Rects.back(), Rect(0, 0, 40, 12));
}

TEST_F(TLabelForm, LayoutPlacesTheCaptionInTheHeight) {
  TLabel* l = NewLabel("Xg");
  // A label sized to its text has no spare height, and the three layouts would coincide.
  l->SetAutoSize(false);
  // The form's white shows through, so only the glyphs count as ink.
  l->SetTransparent(true);
  l->SetBounds(20, 20, 100, 80);
  form.Show();
  const TRect area = l->BoundsRect();
  l->SetLayout(TTextLayout::tlTop);
  const int top = FirstInkRow(*test::GetWindowImage(form.Handle()), area);
  l->SetLayout(TTextLayout::tlCenter);
  const int centre = FirstInkRow(*test::GetWindowImage(form.Handle()), area);
  l->SetLayout(TTextLayout::tlBottom);
  const int bottom = FirstInkRow(*test::GetWindowImage(form.Handle()), area);
  ASSERT_GE(top, 0);
  EXPECT_LT(top, 10);
  // A text 20 high in a box of 80 leaves 60 spare rows, so each change of layout would move it by
  // 30. The margin of 20 allows for other font heights.
  EXPECT_GT(centre, top + 20);
  EXPECT_GT(bottom, centre + 20);
}

TEST_F(TLabelForm, AnEllipsisShortensOnlyALabelThatDoesNotSizeItself) {
  TLabel* l = NewLabel("A long caption that cannot fit");
  l->SetAutoSize(false);
  l->SetTransparent(true);
  l->SetBounds(20, 20, 70, 20);
  form.Show();
  auto plain = test::GetWindowImage(form.Handle());
  l->SetEllipsisPosition(TEllipsisPosition::epEndEllipsis);
  auto shortened = test::GetWindowImage(form.Handle());
  bool differs = false;
  // The loops cover exactly the label's 70 x 20 rectangle and stop at the first difference.
  for (int y = 20; y < 40 && !differs; ++y)
    for (int x = 20; x < 90 && !differs; ++x) differs = test::PixelAt(*plain, x, y) != test::PixelAt(*shortened, x, y);
  EXPECT_TRUE(differs);
  l->SetAutoSize(true);  // the label now takes the whole caption: nothing to shorten
  EXPECT_GT(l->Width(), 70);
}

TEST_F(TLabelForm, TheAccessKeyOfALabelInAPanelFocusesItsControl) {
  auto* panel = new TPanel(&form);
  panel->SetBounds(10, 10, 200, 100);
  panel->SetParent(&form);
  // This button lies on the form, outside the panel, so the access key has to be found in a
  // container that does not hold the focus.
  auto* first = new TButton(&form);
  first->SetBounds(10, 120, 75, 25);
  first->SetParent(&form);
  auto* target = new TButton(&form);
  target->SetBounds(10, 40, 75, 25);
  target->SetParent(panel);
  auto* l = new TLabel(&form);
  l->SetParent(panel);
  l->SetCaption("&Name");
  l->FocusControl = target;
  form.Show();
  test::PumpPending();
  // Focus starts away from the target, so the final check cannot pass just because the target had
  // it from the beginning.
  first->SetFocus();
  test::PumpPending();
  test::KeyClick(first->Handle(), 'N', {ssAlt});
  test::PumpPending();
  EXPECT_TRUE(target->Focused());
}
