// Speed buttons: defaults, the glyph strip, the drawing states, the drop-down part, groups and
// Down, clicks, fading on the fake clock, the action link and the classic face.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"
#include "xp/controls/XPSpeedButtons.h"

using namespace gui;
using xpfade::TXPFadeMode;

namespace {

// A speed button that shows its protected state and counts its clicks.
class TProbeButton : public TXPSpeedButton {
 public:
  using TXPSpeedButton::TXPSpeedButton;
  // Raised by the override of DoClick, so it counts clicks from the mouse and from the access key
  // alike.
  int Clicks = 0;
  // Writes the field directly, so no press, capture or group rule runs. Tests use it to reach a
  // state without the input that would lead there.
  void SetState(TButtonState state) { FState = state; }
  int GlyphIndex() { return GetGlyphIndex(); }
  uint16_t TextFlags() { return GetTextDrawFlags().Bits(); }

 protected:
  // Counts first and then passes on, so the inherited click behaviour, including the group toggle,
  // still takes place.
  void DoClick() override {
    ++Clicks;
    TXPSpeedButton::DoClick();
  }
};

// Input in the control's client coordinates, with what it queued handled.
void Press(TControl* c, TPoint p) {
  // The cast gives null for a control that is not a TWinControl, and the call would then go
  // through a null pointer, so pass windowed controls here. The same holds for the three helpers
  // below.
  test::MousePress(dynamic_cast<TWinControl*>(c)->Handle(), p);
  test::PumpPending();
}
void Release(TControl* c, TPoint p) {
  // The point may lie outside the control: ReleaseOutsideDoesNotClick lets go at (60, 60) of a 24
  // x 24 button.
  test::MouseRelease(dynamic_cast<TWinControl*>(c)->Handle(), p);
  test::PumpPending();
}
void Click(TControl* c, TPoint p) {
  test::MouseClick(dynamic_cast<TWinControl*>(c)->Handle(), p);
  test::PumpPending();
}
void MoveTo(TControl* c, TPoint p) {
  // Also called with the form itself, which is how tests take the pointer off a button.
  test::MouseMove(dynamic_cast<TWinControl*>(c)->Handle(), p);
  test::PumpPending();
}

// A shown form at (100, 100) with speed buttons placed on it.
struct TButtonForm {
  TForm form{nullptr};
  TButtonForm() {
    // Without a border the client area starts at the form's own corner, so screen positions are
    // simple sums: the bottom left of a 24-pixel-high button at (10, 10) is (100 + 10, 100 + 10 +
    // 24) = (110, 134).
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 100, 300, 120);
    form.SetColor(clWhite);
    form.Show();
    test::PumpPending();
    MoveTo(&form, {295, 115});  // the pointer away from the buttons
  }
  // The form owns the button and frees it, so tests keep the plain pointer and must not delete it.
  // The button is in place before it gets its parent, and pumping handles what that queued before
  // the test goes on.
  TProbeButton* Add(int left, int top) {
    auto* b = new TProbeButton(&form);
    b->SetLeft(left);
    b->SetTop(top);
    b->SetParent(&form);
    test::PumpPending();
    return b;
  }
};

// An alpha bitmap of the size, opaque black.
std::unique_ptr<TAlphaBitmap> BlackGlyph(int width, int height) {
  // Callers pass the raw pointer of a temporary, which dies at the end of that statement, so these
  // tests rely on SetGlyph not holding on to it.
  auto glyph = std::make_unique<TAlphaBitmap>();
  glyph->SetSize(width, height);
  return glyph;
}

// Takes the lowest byte as the gray value. That is enough here because mixing white over black
// leaves the three channels equal.
int Gray(TColor c) { return static_cast<int>(c & 0xFF); }

}  // namespace

TEST(XPSpeedButton, NewButton) {
  TXPSpeedButton b(nullptr);
  EXPECT_EQ(b.Width(), 24);
  EXPECT_EQ(b.Height(), 24);
  EXPECT_FALSE(b.TabStop);
  EXPECT_TRUE(b.ParentFont());
  EXPECT_TRUE(b.ParentColor());
  EXPECT_TRUE(b.Transparent());
  // Without this style bit the caption does not follow the component's name.
  EXPECT_EQ(b.ControlStyle & csSetCaption, 0u);
  EXPECT_NE(b.ControlStyle & csDisplayDragImage, 0u);
  EXPECT_EQ(b.Margin(), -1);
  EXPECT_EQ(b.Spacing(), 4);
  EXPECT_EQ(b.FadeStrength(), 3);
  EXPECT_EQ(b.NumGlyphs(), 1);
  EXPECT_EQ(b.GroupIndex(), 0);
  EXPECT_EQ(b.Style(), xssButton);
  EXPECT_EQ(b.Kind(), xskStandard);
  EXPECT_EQ(b.Layout(), TButtonLayout::blGlyphLeft);
  EXPECT_EQ(b.State(), TButtonState::bsUp);
  EXPECT_TRUE(b.Glyph()->Empty());
  // The accepted strengths run from 1 to 5. A value outside throws before anything is stored,
  // hence the 3 still found below.
  EXPECT_THROW(b.SetFadeStrength(6), EInvalidOperation);
  EXPECT_THROW(b.SetFadeStrength(0), EInvalidOperation);
  EXPECT_EQ(b.FadeStrength(), 3);
}

TEST(XPSpeedButton, NumGlyphsFollowsAStripOfSquareImages) {
  struct Case {
    int width, height, before, after;
  };
  // A width that is a whole multiple of the height sets the count: 64 / 16 = 4, and 16 / 16 = 1
  // even replaces an earlier 3. 50 is no multiple of 16, so the 2 stays. The height of 0 must give
  // 1 without a division by zero.
  for (const Case& c : {Case{64, 16, 1, 4}, Case{50, 16, 2, 2}, Case{32, 16, 1, 2}, Case{16, 16, 3, 1}, Case{16, 0, 3, 1}}) {
    TXPSpeedButton b(nullptr);
    b.SetNumGlyphs(c.before);
    b.SetGlyph(BlackGlyph(c.width, c.height).get());
    EXPECT_EQ(b.NumGlyphs(), c.after) << c.width << " x " << c.height;
  }
  TXPSpeedButton b(nullptr);
  // Unlike the fade strength, an image count out of range is clamped to 1 to 4 and raises nothing.
  b.SetNumGlyphs(0);
  EXPECT_EQ(b.NumGlyphs(), 1);
  b.SetNumGlyphs(9);
  EXPECT_EQ(b.NumGlyphs(), 4);
}

TEST(XPSpeedButton, GlyphIndexByStateFallsBackToTheFirstImage) {
  TButtonForm f;
  TProbeButton* b = f.Add(0, 0);
  b->SetGlyph(BlackGlyph(48, 16).get());  // three images: up, disabled, down
  ASSERT_EQ(b->NumGlyphs(), 3);
  b->SetState(TButtonState::bsDown);
  EXPECT_EQ(b->GlyphIndex(), 2);
  b->SetState(TButtonState::bsExclusive);  // no fourth image
  EXPECT_EQ(b->GlyphIndex(), 0);
  // Disabled goes before the button state: FState is still bsExclusive, yet the second image is
  // chosen.
  b->SetEnabled(false);
  EXPECT_EQ(b->GlyphIndex(), 1);
}

TEST(XPSpeedButton, TextFlagsForSmoothAndDisabledCaptions) {
  TProbeButton b(nullptr);
  EXPECT_EQ(b.TextFlags(), 0);
  b.SetSmoothDraw(true);
  EXPECT_EQ(b.TextFlags(), 0x10);
  b.SetEnabled(false);
  // Smooth drawing keeps its 0x10 and the disabled caption adds 0x02.
  EXPECT_EQ(b.TextFlags(), 0x12);
}

TEST(XPSpeedButton, DrawStates) {
  struct Case {
    const char* name;
    bool designing, enabled, grouped, down, hot, pressing, flat;
    int state;
  };
  // The rows fix the precedence. Design time ignores Enabled, so a disabled button still gives 1;
  // at run time disabled (3) beats down (4). Hot changes the number for a down button, 4 to 5, and
  // for a flat one, 0 to 1, but not for a plain one.
  const Case cases[] = {
      {"designed up", true, false, false, false, false, false, false, 1},
      {"designed down", true, true, true, true, false, false, false, 4},
      {"disabled", false, false, true, true, false, false, false, 3},
      {"down", false, true, true, true, false, false, false, 4},
      {"down and hot", false, true, true, true, true, false, false, 5},
      {"pressed", false, true, false, false, true, true, true, 2},
      {"flat at rest", false, true, false, false, false, false, true, 0},
      {"flat and hot", false, true, false, false, true, false, true, 1},
      {"normal", false, true, false, false, false, false, false, 1},
      {"hot", false, true, false, false, true, false, false, 1},
  };
  for (const Case& c : cases) {
    TButtonForm f;
    TProbeButton* b = f.Add(0, 0);
    b->SetFlat(c.flat);
    // The group has to come before Down, because a button outside a group refuses to go down.
    if (c.grouped) b->SetGroupIndex(1);
    b->SetDown(c.down);
    // The marker sets the hot flag alone, with no pointer movement and no fade.
    if (c.hot) b->Perform(CM_MOUSEENTER, kSpeedHotSyncMarker, 0);
    if (c.pressing) b->SetState(TButtonState::bsDown);
    b->SetEnabled(c.enabled);
    // Set last, so that the setters above still run as they do at run time.
    if (c.designing) b->SetDesigning(true);
    EXPECT_EQ(b->GetDrawState(), c.state) << c.name;
    // Both parts share one state as long as the drop-down part is not held down; the next test
    // shows them differ while a menu is open.
    EXPECT_EQ(b->GetDropDownState(), c.state) << c.name;
  }
}

TEST(XPSpeedButton, DropDownPartOpensTheMenuAtTheBottomLeft) {
  TButtonForm f;
  TProbeButton* b = f.Add(10, 10);
  b->SetStyle(xssDropDown);
  b->SetWidth(36);
  // Declared after the form holder, so it is destroyed first; the button drops its reference to a
  // menu that is freed.
  TPopupMenu menu(&f.form);
  auto* item = new TMenuItem(&f.form);
  item->SetCaption("First");
  menu.Items()->Add(item);
  b->SetDropdownMenu(&menu);
  int popups = 0;
  TComponent* popupComponent = nullptr;
  bool shownPressed = false;
  // -1 is no draw state, so the checks below fail if the handler does not run.
  int partStateWhileOpen = -1, mainStateWhileOpen = -1;
  menu.OnPopup = [&](::TObject*) {
    ++popups;
    popupComponent = menu.PopupComponent;
    // These values have to be read inside the handler, since the pressed look is cleared once the
    // menu closes.
    shownPressed = b->DropdownDown();
    partStateWhileOpen = b->GetDropDownState();
    mainStateWhileOpen = b->GetDrawState();
    // Posted rather than sent at once, so that Escape arrives when the menu is already open. It
    // closes the menu and lets the Press below return.
    PostCall([&] { test::KeyClick(f.form.Handle(), VK_ESCAPE); });
  };
  // The part is the last 13 pixels: 36 - 13 = 23. So x = 23 is its first column and x = 22, used
  // further down, the last one of the main face.
  EXPECT_EQ(b->DropDownRect(), Rect(23, 0, 36, 24));
  Press(b, {23, 12});
  Release(b, {23, 12});
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(popupComponent, b);
  EXPECT_EQ(menu.PopupPoint(), (TPoint{110, 134}));  // the button's (0, Height) on the screen
  EXPECT_TRUE(shownPressed);
  EXPECT_EQ(partStateWhileOpen, 2);
  // Only the part looks pressed (2) while the menu is open; the main face stays normal (1).
  EXPECT_EQ(mainStateWhileOpen, 1);
  EXPECT_FALSE(b->DropdownDown());  // cleared when the menu closed
  EXPECT_EQ(b->Clicks, 0);

  // One pixel to the left is an ordinary press: no second popup, and the button tracks the mouse
  // until the release makes the click.
  Press(b, {22, 12});
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(b->State(), TButtonState::bsDown);
  EXPECT_TRUE(b->Dragging());
  Release(b, {22, 12});
  EXPECT_EQ(b->State(), TButtonState::bsUp);
  EXPECT_EQ(b->Clicks, 1);
}

TEST(XPSpeedButton, DropDownPartWithoutMenuToggles) {
  TButtonForm f;
  TProbeButton* b = f.Add(0, 0);
  // The style widens the button from 24 to 37, so the part covers x = 24 to 36 and the clicks at
  // 30 land in it.
  b->SetStyle(xssDropDown);
  Click(b, {30, 5});
  EXPECT_TRUE(b->DropdownDown());
  EXPECT_EQ(b->GetDropDownState(), 2);
  // With no menu there is no closing that could clear the pressed part, so a second click has to
  // do it.
  Click(b, {30, 5});
  EXPECT_FALSE(b->DropdownDown());
  EXPECT_EQ(b->Clicks, 0);
  // A menu that is freed is forgotten.
  auto* menu = new TPopupMenu(nullptr);
  b->SetDropdownMenu(menu);
  delete menu;
  EXPECT_EQ(b->DropdownMenu(), nullptr);
}

TEST(XPSpeedButton, StyleWidensAndNarrowsByTheDropDownPart) {
  TXPSpeedButton b(nullptr);
  b.SetStyle(xssDropDown);
  // 24 for the main face plus 13 for the drop-down part.
  EXPECT_EQ(b.Width(), 37);
  EXPECT_EQ(b.MainFaceRect(), Rect(0, 0, 24, 24));
  b.SetStyle(xssButton);
  EXPECT_EQ(b.Width(), 24);
  // A wide button stays as wide; a narrow one stays as narrow; loading changes no size.
  b.SetWidth(60);
  b.SetStyle(xssDropDown);
  EXPECT_EQ(b.Width(), 60);
  b.SetWidth(20);
  b.SetStyle(xssButton);
  // Taking off the 13 pixels would leave a button of just 7.
  EXPECT_EQ(b.Width(), 20);
  b.BeginLoading();
  b.SetStyle(xssDropDown);
  EXPECT_EQ(b.Width(), 20);
  b.Loaded();
}

TEST(XPSpeedButton, DownOnlyInAGroupAndOneDownPerGroup) {
  TButtonForm f;
  TProbeButton* lone = f.Add(0, 0);
  // Group index 0 means no group, and there Down is ignored without an error. Clicks still count.
  lone->SetDown(true);
  EXPECT_FALSE(lone->Down());
  Click(lone, {5, 5});
  EXPECT_FALSE(lone->Down());
  EXPECT_EQ(lone->State(), TButtonState::bsUp);
  EXPECT_EQ(lone->Clicks, 1);

  TProbeButton* a = f.Add(30, 0);
  TProbeButton* b = f.Add(60, 0);
  TProbeButton* other = f.Add(90, 0);  // another group
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  other->SetGroupIndex(2);
  // Put down first, in a group of its own, to show that the changes in group 1 below do not reach
  // it.
  other->SetDown(true);
  a->SetDown(true);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), TButtonState::bsExclusive);
  // The group puts the neighbour up although AllowAllUp is off; that setting guards against a
  // group with no button down, not against a change of the one that is.
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), TButtonState::bsUp);
  EXPECT_TRUE(other->Down());
  Click(a, {5, 5});
  EXPECT_TRUE(a->Down());
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(a->Clicks, 1);

  // Without AllowAllUp a click leaves a down button down, and so does Down false.
  Click(a, {5, 5});
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), TButtonState::bsExclusive);
  EXPECT_EQ(a->Clicks, 2);
  a->SetDown(false);
  EXPECT_TRUE(a->Down());
  // With it the click puts it up.
  a->SetAllowAllUp(true);
  Click(a, {5, 5});
  EXPECT_FALSE(a->Down());
  // Putting up needs no AllowAllUp.
  b->SetDown(true);
  b->PutUp();
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(b->State(), TButtonState::bsUp);
}

TEST(XPSpeedButton, ReleaseOutsideDoesNotClick) {
  TButtonForm f;
  TProbeButton* b = f.Add(0, 0);
  // In a group a wrongly accepted click would also leave the button down, so Down is a second
  // check on it.
  b->SetGroupIndex(1);
  Press(b, {5, 5});
  EXPECT_EQ(b->State(), TButtonState::bsDown);
  // Outside the 24 x 24 button but still on the form. The button must nevertheless see the
  // release, or its state would stay bsDown.
  MoveTo(b, {60, 60});
  Release(b, {60, 60});
  EXPECT_EQ(b->Clicks, 0);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(b->State(), TButtonState::bsUp);
  EXPECT_FALSE(b->Hot());
}

TEST(XPSpeedButton, DoubleClickOnlyWhileDownAndTheAccessKeyClicks) {
  TButtonForm f;
  TProbeButton* b = f.Add(0, 0);
  int doubles = 0;
  b->OnDblClick = [&](::TObject*) { ++doubles; };
  // Each double-click message is followed by a button-up, so that no press is left open for the
  // next step.
  b->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(doubles, 0);
  b->SetGroupIndex(1);
  b->SetDown(true);
  b->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(doubles, 1);

  b->SetCaption("&Save");
  // Read here and not assumed to be 0, since the messages above may have counted clicks of their
  // own.
  const int before = b->Clicks;
  // The character goes to the form, which passes it on to its controls; 1 means that one of them
  // took it. The lower-case s matches the S of the caption.
  EXPECT_EQ(f.form.Perform(CM_DIALOGCHAR, 's', 0), 1);
  EXPECT_EQ(b->Clicks, before + 1);
  EXPECT_EQ(f.form.Perform(CM_DIALOGCHAR, 'x', 0), 0);
  b->SetEnabled(false);
  EXPECT_EQ(f.form.Perform(CM_DIALOGCHAR, 's', 0), 0);
  EXPECT_EQ(b->Clicks, before + 1);
}

TEST(XPSpeedButton, PointerMakesTheButtonHot) {
  TButtonForm f;
  TProbeButton* b = f.Add(10, 10);
  MoveTo(&f.form, {100, 100});
  EXPECT_FALSE(b->Hot());
  MoveTo(b, {5, 5});
  EXPECT_TRUE(b->Hot());
  MoveTo(&f.form, {100, 100});
  EXPECT_FALSE(b->Hot());
  // A disabled button does not light up; enabling it under the pointer does.
  b->SetEnabled(false);
  MoveTo(b, {5, 5});
  EXPECT_FALSE(b->Hot());
  // No mouse message follows this call, so the button has to find out for itself that the pointer
  // is over it.
  b->SetEnabled(true);
  EXPECT_TRUE(b->Hot());
}

TEST(XPSpeedButton, FadeLastsEightTicksAndTheVeilRestsAt32TimesTheStrength) {
  // Declared before the form, so it outlives the button and its fade timer. Time passes just by
  // the Advance calls.
  test::TFakeClock clock;
  TButtonForm f;
  TProbeButton* b = f.Add(0, 0);
  b->SetKind(xskFading);
  b->SetGlyph(BlackGlyph(16, 16).get());
  ASSERT_NE(b->VeilBitmap(), nullptr);
  EXPECT_EQ(b->VeilBitmap()->Width(), 16);
  // The glyph of a 24 x 24 button without caption stands at (4, 4).
  auto glyphGray = [&] { return Gray(test::PixelAt(*test::GetWindowImage(b->Handle()), 12, 12)); };
  EXPECT_EQ(glyphGray(), 0);

  b->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(b->FadeMode(), TXPFadeMode::xfmFadeIn);
  EXPECT_EQ(b->FadeStep(), 0);
  EXPECT_TRUE(b->FadeRunning());
  // One tick short of the end: the step is 7 and the timer still runs. The eighth tick stops it,
  // and more time changes neither step nor mode.
  clock.Advance(7 * kSpeedFadeInterval);
  EXPECT_EQ(b->FadeStep(), 7);
  EXPECT_TRUE(b->FadeRunning());
  clock.Advance(kSpeedFadeInterval);
  EXPECT_EQ(b->FadeStep(), 8);
  EXPECT_FALSE(b->FadeRunning());
  clock.Advance(5 * kSpeedFadeInterval);
  EXPECT_EQ(b->FadeStep(), 8);
  EXPECT_EQ(b->FadeMode(), TXPFadeMode::xfmFadeIn);
  // The veil gains 4 times the strength per step: 4 * 3 * 8 = 96.
  EXPECT_EQ(SpeedButtonVeilAlpha(TXPFadeMode::xfmFadeIn, 8, 3), 96);
  EXPECT_NEAR(glyphGray(), 96, 1);  // white at alpha 96 over black

  // A new strength shows at once in the resting veil, with no new fade: 32 for strength 1 and 160
  // for strength 5.
  for (int strength : {1, 5}) {
    b->SetFadeStrength(strength);
    EXPECT_NEAR(glyphGray(), 32 * strength, 1) << strength;
  }
  b->SetFadeStrength(3);

  b->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(b->FadeMode(), TXPFadeMode::xfmFadeOut);
  clock.Advance(2 * kSpeedFadeInterval);
  // Fading out counts its steps up from 0 again while the alpha falls: after 2 of 8 steps, 96 - 2
  // * 12 = 72.
  EXPECT_EQ(SpeedButtonVeilAlpha(b->FadeMode(), b->FadeStep(), 3), 72);
  clock.Advance(6 * kSpeedFadeInterval);
  EXPECT_FALSE(b->FadeRunning());
  EXPECT_EQ(glyphGray(), 0);

  // The hot-flag messages with the marker start no fade; enabling changes end one.
  b->Perform(CM_MOUSEENTER, kSpeedHotSyncMarker, 0);
  EXPECT_TRUE(b->Hot());
  EXPECT_FALSE(b->FadeRunning());
  b->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(b->FadeRunning());
  b->SetEnabled(false);
  EXPECT_FALSE(b->FadeRunning());
  EXPECT_EQ(b->FadeMode(), TXPFadeMode::xfmNone);
  EXPECT_EQ(SpeedButtonVeilAlpha(TXPFadeMode::xfmNone, 8, 5), 0);
  // A standard button never fades.
  b->SetEnabled(true);
  b->SetKind(xskStandard);
  EXPECT_EQ(b->VeilBitmap(), nullptr);
  // Clears the hot flag first, so that the message after it is a real entry and would start a fade
  // if the kind allowed one.
  b->Perform(CM_MOUSELEAVE, kSpeedHotSyncMarker, 0);
  b->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(b->FadeRunning());
}

TEST(XPSpeedButton, ActionLinkCarriesCheckedAndGroupIndex) {
  TButtonForm f;
  TActionList list(&f.form);
  TImageList images(&f.form);
  TBitmap picture(16, 16, TPixelFormat::pf32bit);
  picture.Canvas().Brush().SetColor(clRed);
  picture.Canvas().FillRect(Rect(0, 0, 16, 16));
  images.Add(&picture, nullptr);
  list.SetImages(&images);
  auto* a1 = new TAction(&f.form);
  auto* a2 = new TAction(&f.form);
  for (TAction* a : {a1, a2}) {
    a->SetActionList(&list);
    a->SetGroupIndex(1);
    a->SetImageIndex(0);
  }
  TProbeButton* b1 = f.Add(0, 0);
  TProbeButton* b2 = f.Add(30, 0);
  // Needed for b1 to follow its action in both directions; b2 is left without it as the
  // counter-example below.
  b1->SetAllowAllUp(true);
  b1->SetAction(a1);
  b2->SetAction(a2);
  EXPECT_NE(dynamic_cast<TXPSpeedButtonActionLink*>(b1->ActionLink()), nullptr);
  EXPECT_EQ(b1->GroupIndex(), 1);  // taken from the action
  EXPECT_EQ(b1->Glyph()->Width(), 16);
  EXPECT_EQ(b1->Glyph()->Height(), 16);

  a1->SetChecked(true);
  EXPECT_TRUE(b1->Down());
  a1->SetChecked(false);
  EXPECT_FALSE(b1->Down());
  // Without AllowAllUp Checked does not follow.
  a2->SetChecked(true);
  EXPECT_FALSE(b2->Down());
  a2->SetChecked(false);

  a1->SetGroupIndex(3);
  EXPECT_EQ(b1->GroupIndex(), 3);
  // The group index follows the action as long as the two agree. b2 and a2 both stood at 1; now
  // they differ, so the action's later change passes the button by.
  b2->SetGroupIndex(5);
  a2->SetGroupIndex(4);  // no longer linked
  EXPECT_EQ(b2->GroupIndex(), 5);

  // A button put up by its group unchecks its action.
  b1->SetGroupIndex(5);
  a1->SetChecked(true);
  ASSERT_TRUE(b1->Down());
  // Puts b1 up through the group rule and not through its action, so the button has to write the
  // change back to a1 or the two would disagree.
  b2->SetDown(true);
  EXPECT_FALSE(b1->Down());
  EXPECT_FALSE(a1->Checked());

  TXPSpeedButtonActionLink link;
  // A form is no speed button, and the link must refuse it as client.
  TForm notAButton(nullptr);
  EXPECT_THROW(link.AssignClient(&notAButton), EInvalidOperation);
}

TEST(XPSpeedButton, ClassicFace) {
  // Declared first and so destroyed last, after the form and its buttons are gone.
  TLookSwitchGuard guard;
  SetXPLookSwitch(false);
  InitColorScheme();
  TButtonForm f;
  TProbeButton* flat = f.Add(0, 0);
  flat->SetFlat(true);
  TProbeButton* down = f.Add(30, 0);
  down->SetFlat(true);
  down->SetGroupIndex(1);
  down->SetDown(true);
  TProbeButton* split = f.Add(60, 0);
  split->SetStyle(xssDropDown);
  auto image = [](TXPSpeedButton* b) { return test::GetWindowImage(b->Handle()); };

  // A flat transparent button at rest shows the form.
  auto rest = image(flat);
  // The form was coloured white, so white at the corner and in the middle means that the button
  // painted nothing of its own.
  EXPECT_EQ(test::PixelAt(*rest, 0, 0), clWhite);
  EXPECT_EQ(test::PixelAt(*rest, 12, 12), clWhite);
  // A down button: a sunken edge and the checked pattern of face and highlight inside.
  auto checked = image(down);
  EXPECT_EQ(test::PixelAt(*checked, 0, 0), static_cast<TColor>(ColorToRGBValue(clBtnShadow)));
  // Two neighbours in one row must differ, but either may be the face or the highlight colour, so
  // the test does not depend on where the pattern starts.
  const TColor p1 = test::PixelAt(*checked, 5, 5), p2 = test::PixelAt(*checked, 6, 5);
  EXPECT_NE(p1, p2);
  for (TColor p : {p1, p2})
    EXPECT_TRUE(p == static_cast<TColor>(ColorToRGBValue(clBtnFace)) ||
                p == static_cast<TColor>(ColorToRGBValue(clBtnHighlight)));
  // The drop-down arrow: rows of 5, 3 and 1 pixels centred in the 13-pixel part.
  auto arrow = image(split);
  const TColor text = static_cast<TColor>(ColorToRGBValue(clBtnText));
  // The part starts at x = 24, and a 5-pixel arrow in 13 pixels leaves (13 - 5) / 2 = 4 on each
  // side, so left is 28. Integer division gives top = 21 / 2 = 10.
  const int left = 24 + 4, top = (24 - 3) / 2;
  for (int row = 0; row < 3; ++row)
    for (int x = left - 1; x <= left + 5; ++x) {
      // Each row loses one pixel at both ends: 28 to 32, then 29 to 31, then 30 alone. The scan
      // runs one pixel past either side, so an arrow drawn too wide fails as well.
      const bool inRow = x >= left + row && x < left + 5 - row;
      EXPECT_EQ(test::PixelAt(*arrow, x, top + row) == text, inRow) << x << ", " << top + row;
    }
}
