// The arrow-button pair: the kinds' sizes, the press with its repeat on the fake clock, the click at
// the release, double clicks, disabled buttons, a spin edit as parent, the repaint of the changed
// button only, and the drawing in the flat, system and own image looks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"
#include "xp/controls/XPSpinEditTarget.h"
#include "xp/controls/XPUpDown.h"

using namespace gui;

namespace {

// A spin edit as the up-down's parent: counts its own steps.
class TSpinEditDouble : public TCustomControl, public IXPSpinEditTarget {
 public:
  explicit TSpinEditDouble(TComponent* owner) : TCustomControl(owner) { TabStop = true; }
  bool ReadOnly = false;
  int StepsUp = 0, StepsDown = 0;
  bool SpinReadOnly() override { return ReadOnly; }
  void SpinStepUp() override { ++StepsUp; }
  void SpinStepDown() override { ++StepsDown; }
};

// The bounding box of the pixels of `area` that `ink` accepts; empty when none.
TRect InkBox(TBitmap& image, const TRect& area, const std::function<bool(TColor)>& ink) {
  TRect box{area.Right, area.Bottom, area.Left, area.Top};
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (ink(test::PixelAt(image, x, y))) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

int Brightness(TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); }
bool IsBlack(TColor c) { return (c & 0xFFFFFF) == 0; }
// The own image look's arrows (black, and the dark blues of hot and pressed), not the faces' frames.
bool IsDarkGlyph(TColor c) { return Brightness(c) < 250; }

// The number of pixels of row y, from x1 to x2 (excluded), that `ink` accepts.
int InkInRow(TBitmap& image, int y, int x1, int x2, const std::function<bool(TColor)>& ink) {
  int n = 0;
  for (int x = x1; x < x2; ++x) n += ink(test::PixelAt(image, x, y)) ? 1 : 0;
  return n;
}

// An up-down on a form, with counters of its events, on the fake clock.
struct TUpDownForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPUpDown* updown = nullptr;
  int ups = 0, downs = 0;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 200, 100);
    form.SetColor(clWhite);
    updown = new TXPUpDown(&form);
    Place(updown, &form);
    form.Show();
    test::MouseMove(form.Handle(), {150, 80});  // over the form only, wherever the last test left it
    test::PumpPending();
  }
  void Place(TXPUpDown* control, TWinControl* parent) {
    control->SetBounds(20, 20, control->Width(), control->Height());
    control->SetParent(parent);
    control->OnUpClick = [this](::TObject*) { ++ups; };
    control->OnDownClick = [this](::TObject*) { ++downs; };
  }
  void MoveTo(TPoint p) {
    test::MouseMove(updown->Handle(), p);
    test::PumpPending();
  }
  void Press(TPoint p) {
    MoveTo(p);
    test::MousePress(updown->Handle(), p);
    test::PumpPending();
  }
  void Release(TPoint p) {
    test::MouseRelease(updown->Handle(), p);
    test::PumpPending();
    clock.Advance(1000);  // the next press is no double click
  }
  void Click(TPoint p) {
    Press(p);
    Release(p);
  }
  std::unique_ptr<TBitmap> Image() { return test::GetWindowImage(updown->Handle()); }
};

// Horizontal: the up button is the left half, the down button the right half.
constexpr TPoint kOnUp{5, 8};
constexpr TPoint kOnDown{25, 8};
constexpr TPoint kOutside{60, 8};

}  // namespace

TEST(XPUpDown, KindAndFlatGiveTheKindsSizeAndKeepThePosition) {
  TXPUpDown updown(nullptr);
  EXPECT_EQ(updown.Kind(), udkHorizontal);
  EXPECT_FALSE(updown.Flat());
  EXPECT_TRUE(updown.UpEnabled());
  EXPECT_TRUE(updown.DownEnabled());
  EXPECT_EQ(updown.BoundsRect(), Bounds(0, 0, 32, 16));

  struct TCase {
    TUpDownKind kind;
    bool flat;
    TRect bounds;
  } cases[] = {
      {udkVertical, false, Bounds(5, 6, 16, 32)},   // Kind changes
      {udkVertical, true, Bounds(5, 6, 16, 32)},    // Flat changes
      {udkHorizontal, true, Bounds(5, 6, 32, 16)},  // Kind changes
      {udkHorizontal, true, Bounds(5, 6, 50, 20)},  // nothing changes: the size stays
  };
  for (const TCase& c : cases) {
    updown.SetBounds(5, 6, 50, 20);
    updown.SetKind(c.kind);
    updown.SetFlat(c.flat);
    EXPECT_EQ(updown.BoundsRect(), c.bounds) << c.kind << " " << c.flat;
  }
}

TEST_F(TUpDownForm, AHeldPressRepeatsStopsOffTheButtonResumesOnReturnAndTheReleaseClicksTheOtherButton) {
  Press(kOnUp);
  clock.Advance(499);
  EXPECT_EQ(ups, 0);
  clock.Advance(1);
  EXPECT_EQ(ups, 1);
  clock.Advance(100);
  EXPECT_EQ(ups, 2);
  clock.Advance(300);
  EXPECT_EQ(ups, 5);

  MoveTo(kOnDown);  // still inside the control, but off the pressed button
  clock.Advance(1000);
  MoveTo(kOutside);
  clock.Advance(1000);
  EXPECT_EQ(ups, 5);
  EXPECT_EQ(downs, 0);

  MoveTo(kOnUp);
  clock.Advance(99);
  EXPECT_EQ(ups, 5);
  clock.Advance(1);
  EXPECT_EQ(ups, 6);

  MoveTo(kOnDown);
  Release(kOnDown);
  EXPECT_EQ(ups, 6);
  EXPECT_EQ(downs, 1);
  clock.Advance(1000);  // the repeat ended with the release
  EXPECT_EQ(ups, 6);
  EXPECT_EQ(downs, 1);
}

TEST_F(TUpDownForm, AClickStepsOnceAndAReleaseOutsideClicksNothing) {
  Click(kOnUp);
  Click(kOnDown);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 1);

  Press(kOnUp);
  MoveTo(kOutside);
  Release(kOutside);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 1);
}

TEST_F(TUpDownForm, ADoubleClickStepsOncePerPressAndFiresTheDoubleClick) {
  int doubleClicks = 0;
  updown->OnDblClick = [&](::TObject*) { ++doubleClicks; };
  Press(kOnDown);
  test::MouseRelease(updown->Handle(), kOnDown);
  test::MousePress(updown->Handle(), kOnDown);  // within the double-click time
  test::PumpPending();
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(downs, 1);
  Release(kOnDown);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 0);
}

TEST_F(TUpDownForm, ADisabledButtonNeitherStepsNorFiresByClickOrRepeat) {
  updown->SetUpEnabled(false);
  Click(kOnUp);
  Press(kOnUp);
  clock.Advance(1000);
  Release(kOnUp);
  updown->UpStep();
  EXPECT_EQ(ups, 0);

  Click(kOnDown);  // the other button still works
  EXPECT_EQ(downs, 1);
  updown->SetUpEnabled(true);
  updown->SetDownEnabled(false);
  Click(kOnUp);
  Press(kOnDown);
  clock.Advance(1000);
  Release(kOnDown);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 1);
}

TEST_F(TUpDownForm, ASpinEditParentTakesTheStepsAndTheFocusUnlessReadOnly) {
  auto* edit = new TSpinEditDouble(&form);
  edit->SetBounds(0, 0, 120, 60);
  edit->SetParent(&form);
  delete updown;
  updown = new TXPUpDown(edit);
  Place(updown, edit);
  test::PumpPending();

  Click(kOnUp);
  EXPECT_TRUE(edit->Focused());
  Click(kOnDown);
  EXPECT_EQ(edit->StepsUp, 1);
  EXPECT_EQ(edit->StepsDown, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 1);

  edit->ReadOnly = true;
  Click(kOnUp);
  Click(kOnDown);
  Press(kOnUp);
  clock.Advance(1000);
  Release(kOnUp);
  updown->DownStep();
  EXPECT_EQ(edit->StepsUp, 1);
  EXPECT_EQ(edit->StepsDown, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 1);
}

TEST_F(TUpDownForm, LosingTheMouseDuringAPressEndsTheRepeat) {
  Press(kOnUp);
  clock.Advance(500);
  ASSERT_EQ(ups, 1);
  SetCapture(form.Handle());  // say, a window that opened from the event took the mouse
  clock.Advance(1000);
  ReleaseCapture();
  EXPECT_EQ(ups, 1);
}

TEST_F(TUpDownForm, OnlyTheButtonWhoseStateChangedIsRepainted) {
  TRect dirty;
  updown->Perform(CM_MOUSEENTER, 0, 0);
  updown->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(kOnUp.X, kOnUp.Y));
  ASSERT_TRUE(GetUpdateRect(updown->Handle(), &dirty, false));
  EXPECT_EQ(dirty, Rect(0, 0, 16, 16));
  test::PumpPending();

  updown->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(kOnUp.X + 3, kOnUp.Y + 3));  // the same button
  EXPECT_FALSE(GetUpdateRect(updown->Handle(), &dirty, false));

  updown->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(kOnDown.X, kOnDown.Y));  // both change
  ASSERT_TRUE(GetUpdateRect(updown->Handle(), &dirty, false));
  EXPECT_EQ(dirty, Rect(0, 0, 32, 16));
  test::PumpPending();

  updown->Perform(CM_MOUSELEAVE, 0, 0);
  ASSERT_TRUE(GetUpdateRect(updown->Handle(), &dirty, false));
  EXPECT_EQ(dirty, Rect(16, 0, 32, 16));
}

// ---- Drawing ----

// A vertical up-down: two buttons of 16 x 16, the up one on top.
struct TUpDownDrawing : TUpDownForm {
  TLookSwitchGuard guard;
  const TRect up = Rect(0, 0, 16, 16), down = Rect(0, 16, 16, 32);
  void Look(bool ownImages) {
    SetXPLookSwitch(ownImages);
    InitColorScheme();
    updown->SetKind(udkVertical);
    updown->Invalidate();
  }
};

// The arrow's box lies within one pixel of the button's centre on both axes.
void ExpectCentred(const TRect& box, const TRect& button, int width, int height) {
  EXPECT_EQ(box.Width(), width);
  EXPECT_EQ(box.Height(), height);
  EXPECT_LE(std::abs(box.Left + box.Right - button.Left - button.Right), 1) << box.Left << " " << box.Right;
  EXPECT_LE(std::abs(box.Top + box.Bottom - button.Top - button.Bottom), 1) << box.Top << " " << box.Bottom;
}

TEST_F(TUpDownDrawing, SystemLookCentresTheArrowsAndMovesThemWhilePressed) {
  Look(false);
  ASSERT_EQ(GetLookAndFeelMode(), TLookAndFeelMode::lmClassic);
  auto image = Image();
  const TRect upBox = InkBox(*image, up, IsBlack), downBox = InkBox(*image, down, IsBlack);
  ExpectCentred(upBox, up, 7, 4);
  ExpectCentred(downBox, down, 7, 4);
  // The up arrow's tip is its top row, the down arrow's its bottom row.
  EXPECT_EQ(InkInRow(*image, upBox.Top, 0, 16, IsBlack), 1);
  EXPECT_EQ(InkInRow(*image, upBox.Bottom - 1, 0, 16, IsBlack), 7);
  EXPECT_EQ(InkInRow(*image, downBox.Bottom - 1, 0, 16, IsBlack), 1);

  Press({8, 8});
  image = Image();
  TRect pressedBox = InkBox(*image, up, IsBlack);
  EXPECT_EQ(pressedBox, Bounds(upBox.Left + 1, upBox.Top + 1, 7, 4));
  EXPECT_EQ(InkBox(*image, down, IsBlack), downBox);
  Release({8, 8});

  updown->SetEnabled(false);
  image = Image();
  EXPECT_TRUE(InkBox(*image, up, IsBlack).IsEmpty());
  const TRect etched = InkBox(*image, Rect(2, 2, 14, 14), [](TColor c) { return Brightness(c) < 3 * 0xA0; });
  EXPECT_FALSE(etched.IsEmpty());
}

TEST_F(TUpDownDrawing, OwnImageLookStretchesTheFaceAndCentresTheArrowWithoutMovingIt) {
  Look(true);
  ASSERT_EQ(GetLookAndFeelMode(), TLookAndFeelMode::lmOwnLook);
  auto image = Image();
  const TRect inner = Rect(2, 2, 14, 14);
  const TRect upBox = InkBox(*image, inner, IsDarkGlyph);
  ExpectCentred(upBox, up, 7, 4);
  ExpectCentred(InkBox(*image, Rect(2, 18, 14, 30), IsDarkGlyph), down, 7, 4);
  EXPECT_EQ(InkInRow(*image, upBox.Top, 0, 16, IsDarkGlyph), 1);
  // The face fills the whole button: its frame reaches the last column and row.
  const TColor frameEdge = test::PixelAt(*image, 15, 8), face = test::PixelAt(*image, 8, 12);
  EXPECT_NE(frameEdge, face);
  EXPECT_EQ(test::PixelAt(*image, 0, 8), frameEdge);

  Press({8, 8});
  image = Image();
  EXPECT_EQ(InkBox(*image, inner, IsDarkGlyph), upBox);
  EXPECT_NE(test::PixelAt(*image, 8, 12), face);
  EXPECT_EQ(test::PixelAt(*image, 8, 28), face);  // the down button stays as it was
  Release({8, 8});

  updown->SetEnabled(false);
  image = Image();
  EXPECT_TRUE(InkBox(*image, inner, IsDarkGlyph).IsEmpty());
}

TEST_F(TUpDownDrawing, FlatLookDrawsTheLineArrowInTheStateColours) {
  Look(true);
  updown->SetFlat(true);
  MoveTo({8, 8});
  auto image = Image();
  EXPECT_EQ(test::PixelAt(*image, 0, 0), static_cast<TColor>(0x6A240A));   // the hot frame
  EXPECT_EQ(test::PixelAt(*image, 2, 2), static_cast<TColor>(0xD2BDB6));   // the hot fill
  EXPECT_EQ(test::PixelAt(*image, 2, 20), static_cast<TColor>(ColorToRGBValue(clBtnFace)));           // the other button
  const TColor text = static_cast<TColor>(ColorToRGBValue(clWindowText));
  const TRect upBox = InkBox(*image, Rect(1, 1, 15, 15), [&](TColor c) { return c == text; });
  ExpectCentred(upBox, up, 7, 4);
  // The base lacks its centre pixel; the lines above it are 5, 3 and 1 pixels long.
  const int base = upBox.Bottom - 1;
  EXPECT_EQ(InkInRow(*image, base, 0, 16, [&](TColor c) { return c == text; }), 6);
  EXPECT_NE(test::PixelAt(*image, upBox.Left + 3, base), text);
  for (int line = 1; line < 4; ++line)
    EXPECT_EQ(InkInRow(*image, base - line, 0, 16, [&](TColor c) { return c == text; }), 7 - 2 * line);

  Press({8, 8});
  image = Image();
  EXPECT_EQ(test::PixelAt(*image, 2, 2), static_cast<TColor>(0xB59285));
  EXPECT_EQ(test::PixelAt(*image, upBox.Left + 3, upBox.Top), static_cast<TColor>(ColorToRGBValue(clWindow)));
  Release({8, 8});
}
