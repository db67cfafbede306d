// Popup panels of unpinned frames, offscreen on the fake clock: the show and hide countdowns, the
// slide, clicks, captions and the buttons' faces, the resizer's loop and unpinning from the header.
#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPDockControls.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Util.h"
#include "common/rt_TimerManager.h"
#include "gui/GUIManager.h"
#include "gui/panels/GUIFractalPopupPanel.h"
#include "gui/panels/GUIPopupClass.h"
#include "gui/panels/GUIPopupPanel.h"
#include "platform/Registry.h"
#include "preferences/SystemPreferences.h"
#include "tests/gui/PanelTestSupport.h"
#include "tests/support/TestFolders.h"

namespace popuppanels {

using namespace gui;
using namespace paneltest;

class PopupPanels : public PanelSections {
 protected:
  PopupPanels() {
    Form->SetBounds(0, 0, 760, 520);
    InstallPopupButtons();
    TSystemPreferences& p = GetSystemPreferences();
    FSaved = {p.UseAnimatedPanels, p.AnimationSpeed, p.PopupDelay, p.HideDelay};
    p.UseAnimatedPanels = true;
    p.AnimationSpeed = p.PopupDelay = p.HideDelay = 25;
    test::PumpPending();
  }
  ~PopupPanels() override {
    TSystemPreferences& p = GetSystemPreferences();
    p.UseAnimatedPanels = FSaved.Animated;
    p.AnimationSpeed = FSaved.Speed;
    p.PopupDelay = FSaved.Popup;
    p.HideDelay = FSaved.Hide;
    RemovePopupButtons();
  }
  // Panels in the fixture's layout, each popup 250 pixels deep.
  void Panels(std::initializer_list<const char*> names) {
    for (const char* name : names) View(name);
    AddPanels(*Layout.TopSection, names);
    for (const char* name : names) {
      Layout.GetPanelLayoutByName(name)->FloatingWidth = 250;
      Layout.GetPanelLayoutByName(name)->FloatingHeight = 250;
    }
  }
  // A frame of the fixture's layout in its bar, docked at `site` and unpinned.
  TPanelFrame* Unpinned(TDockSite site) {
    Layout.DockSite = site;
    Layout.DockedWidth = Layout.DockedHeight = 200;
    TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
    test::PumpPending();
    frame->SetUnpinned(true);
    test::PumpPending();
    return frame;
  }
  static TPopupPanelButton* ButtonOf(TPanelFrame* frame, int index) {
    return dynamic_cast<TPopupPanelButton*>(frame->PopupButtons(index)->Control());
  }
  void MouseAway() { test::MouseMove(Form->Handle(), {Form->ClientWidth() - 5, Form->ClientHeight() - 5}); }
  static void MouseOn(TWinControl* control) { test::MouseMove(control->Handle(), {5, 5}); }
  static void ClickOn(TWinControl* control) {
    test::MouseClick(control->Handle(), {5, 5});
    test::PumpPending();
  }
  // Every handler registered with the timer service.
  int TimerHandlers() {
    auto* timers = static_cast<TTimerManager*>(Client.Timers.Get());
    int count = 0;
    for (int32_t t = 1; t <= 0xFFFF; ++t)
      if (TTimerObject* timer = timers->FindTimerObject(t << 16)) count += timer->HandlerCount();
    return count;
  }

  test::TFakeClock Clock;

 private:
  struct {
    bool Animated;
    int32_t Speed, Popup, Hide;
  } FSaved{};
};

TEST(PopupTiming, TheDelaysAndTheStepFollowThePreferencesInWholeNumbers) {
  const struct {
    int32_t Preference, Delay, Step;
  } cases[] = {{0, 100, 5}, {25, 850, 30}, {33, 1090, 38}, {50, 1600, 55}, {100, 3100, 105}};
  for (const auto& c : cases) {
    EXPECT_EQ(PopupShowDelay(c.Preference), c.Delay) << c.Preference;
    EXPECT_EQ(PopupHideDelay(c.Preference), c.Delay) << c.Preference;
    EXPECT_EQ(PopupAnimationStep(c.Preference), c.Step) << c.Preference;
  }
}

TEST_F(PopupPanels, TheShowAndHideDelaysCountFromTheFirstCheckThatFindsTheMouse) {
  GetSystemPreferences().UseAnimatedPanels = false;
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  ASSERT_EQ(frame->PopupButtonCount(), 1);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->FormIsActive());
  MouseOn(button);
  // The first check comes 500 ms after the button was made; the popup opens 850 ms later.
  Clock.Advance(500 + 849);
  EXPECT_FALSE(button->PoppedUp());
  Clock.Advance(1);
  ASSERT_TRUE(button->PoppedUp());
  EXPECT_TRUE(button->PopupVisible());
  EXPECT_EQ(button->PopupPanel()->Width(), 250);
  // The strip's room changes (the window was made smaller): the popup keeps to it from the next
  // check on.
  const TRect strip = frame->GetPopupRect();
  button->Events.OnGetPopupRect = [strip] { return Rect(strip.Left, strip.Top, strip.Right, strip.Bottom - 40); };
  Clock.Advance(50);
  EXPECT_EQ(button->PopupPanel()->BoundsRect(), Rect(strip.Left, strip.Top, strip.Left + 250, strip.Bottom - 40));
  // Over the popup it stays out.
  MouseOn(dynamic_cast<TPopupPanel*>(button->PopupPanel())->ScrollBox);
  Clock.Advance(2000);
  EXPECT_TRUE(button->MouseOverPopup());
  EXPECT_TRUE(button->PoppedUp());

  // Away from button and popup: the next check (every 50 ms now) starts the hide countdown.
  MouseAway();
  Clock.Advance(50 + 849);
  EXPECT_TRUE(button->PoppedUp());
  Clock.Advance(1);
  EXPECT_FALSE(button->PoppedUp());
  EXPECT_FALSE(button->PopupVisible());

  // A changed delay takes effect at the next check: 100 + 50 x 3000 / 100.
  GetSystemPreferences().PopupDelay = 50;
  MouseOn(button);
  Clock.Advance(50 + 1599);
  EXPECT_FALSE(button->PoppedUp());
  Clock.Advance(1);
  EXPECT_TRUE(button->PoppedUp());
}

TEST_F(PopupPanels, TheCountdownsWaitForAnActiveWindowAFreeMouseAndAnUnfocusedPopup) {
  GetSystemPreferences().UseAnimatedPanels = false;
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  TForm other(nullptr);
  other.SetBounds(500, 400, 150, 100);
  other.Show();
  SetActiveWindow(Form->Handle());
  enum class TWhere { Button, Away };
  enum class TAlso { Nothing, OtherWindowActive, CaptureHeld, PopupFocused };
  const struct {
    const char* Name;
    bool Out;  // the popup is out at the start
    TWhere Mouse;
    TAlso Also;
    bool OutAfter;
  } cases[] = {
      {"resting on the button opens", false, TWhere::Button, TAlso::Nothing, true},
      {"not while another window is active", false, TWhere::Button, TAlso::OtherWindowActive, false},
      {"not while a window holds the mouse", false, TWhere::Button, TAlso::CaptureHeld, false},
      {"leaving closes", true, TWhere::Away, TAlso::Nothing, false},
      {"not while another window is active", true, TWhere::Away, TAlso::OtherWindowActive, true},
      {"not while the popup has the focus", true, TWhere::Away, TAlso::PopupFocused, true},
  };
  Clock.Advance(500);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Out)
      button->ShowPanel();
    else
      button->HidePanel();
    ASSERT_EQ(button->PoppedUp(), c.Out);
    if (c.Mouse == TWhere::Button)
      MouseOn(button);
    else
      MouseAway();
    test::PumpPending();
    switch (c.Also) {
      case TAlso::OtherWindowActive: SetActiveWindow(other.Handle()); break;
      case TAlso::CaptureHeld: SetCapture(other.Handle()); break;
      case TAlso::PopupFocused: button->FocusPopup(); break;
      default: break;
    }
    test::PumpPending();
    Clock.Advance(3000);
    EXPECT_EQ(button->PoppedUp(), c.OutAfter);
    // Back to an active document window with the focus outside the popup and the mouse free.
    if (GetCapture()) ReleaseCapture();
    SetActiveWindow(Form->Handle());
    Form->SetFocus();
    MouseAway();
    test::PumpPending();
  }
}

TEST_F(PopupPanels, APopupSlidesOutInStepsOfTheAnimationSpeedAndShowsItsContentAtTheEnd) {
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  auto* popup = dynamic_cast<TPopupPanel*>(button->PopupPanel());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(TPopupPanelButton::AnimationStep(), 30);
  const TRect target = frame->GetPopupRect();
  button->ShowPopup(false);
  EXPECT_TRUE(popup->Visible());
  EXPECT_EQ(popup->Width(), 0);
  EXPECT_EQ(popup->Left(), target.Left);
  ASSERT_NE(popup->FBitmapPanel->Bitmap, nullptr);
  EXPECT_EQ(popup->FBitmapPanel->Bitmap->Width(), 250 - kPopupResizerSize);
  TBitmap* picture = popup->FBitmapPanel->Bitmap.get();
  for (int tick = 1; tick <= 9; ++tick) {
    Clock.Advance(10);
    EXPECT_EQ(popup->Width(), std::min(250, 30 * tick)) << tick;
    EXPECT_TRUE(popup->FBitmapPanel->Visible()) << tick;
    EXPECT_FALSE(popup->MainPanel->Visible()) << tick;
    EXPECT_FALSE(button->PoppedUp()) << tick;
  }
  Clock.Advance(10);
  EXPECT_TRUE(button->PoppedUp());
  EXPECT_TRUE(popup->MainPanel->Visible());
  EXPECT_FALSE(popup->FBitmapPanel->Visible());
  EXPECT_EQ(popup->Size, 250);
  EXPECT_EQ(popup->View->Parent(), popup->ScrollBox);
  // The picture that slid out is what the popup shows now: header and content.
  std::unique_ptr<TBitmap> live = test::GetWindowImage(popup->Handle());
  for (const TPoint p : {TPoint{100, 5}, TPoint{200, 12}, TPoint{100, 300}})
    EXPECT_EQ(test::PixelAt(*picture, p.X, p.Y), test::PixelAt(*live, p.X, p.Y)) << p.X << "," << p.Y;
  EXPECT_NE(test::PixelAt(*live, 100, 5), test::PixelAt(*live, 100, 300));

  // Back into the strip: 250 - 8 x 30 = 10 left, and the ninth step would leave less than a pixel.
  button->HidePanelAnimated();
  Clock.Advance(8 * 10);
  EXPECT_EQ(popup->Width(), 10);
  EXPECT_TRUE(popup->Visible());
  Clock.Advance(10);
  EXPECT_FALSE(popup->Visible());
  EXPECT_FALSE(button->PoppedUp());
  EXPECT_EQ(popup->Size, 250);

  // Without animation it shows at once.
  GetSystemPreferences().UseAnimatedPanels = false;
  button->ShowPopup(false);
  EXPECT_TRUE(button->PoppedUp());
  EXPECT_EQ(popup->Width(), 250);
  EXPECT_TRUE(popup->MainPanel->Visible());
}

TEST_F(PopupPanels, WhileSlidingAPopupShowsTheEndOfItsPictureNearestItsFarSide) {
  // Three steps out (90 of 250 pixels): the popup stands at the strip, and what shows of the
  // picture is the end that lies away from the strip, so the content seems to come out of it.
  View("A");
  for (const TDockSite site : {eDSLeft, eDSTop, eDSRight, eDSBottom}) {
    SCOPED_TRACE(static_cast<int>(site));
    const bool vertical = site == eDSLeft || site == eDSRight;
    TPanelFrameLayout layout(nullptr);
    AddPanels(*layout.TopSection, {"A"});
    layout.GetPanelLayoutByName("A")->FloatingWidth = 250;
    layout.GetPanelLayoutByName("A")->FloatingHeight = 250;
    layout.DockSite = site;
    layout.DockedWidth = layout.DockedHeight = 200;
    TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &layout);
    test::PumpPending();
    frame->SetUnpinned(true);
    test::PumpPending();
    TPopupPanelButton* button = ButtonOf(frame, 0);
    TBasePopupPanel* popup = button->PopupPanel();
    const TRect target = frame->GetPopupRect();
    button->ShowPopup(false);
    Clock.Advance(3 * 10);
    TRect expected = target;
    switch (site) {
      case eDSLeft: expected.Right = target.Left + 90; break;
      case eDSTop: expected.Bottom = target.Top + 90; break;
      case eDSRight: expected.Left = target.Right - 90; break;
      default: expected.Top = target.Bottom - 90; break;
    }
    EXPECT_EQ(popup->BoundsRect(), expected);
    ASSERT_TRUE(popup->FBitmapPanel->Visible());
    TBitmap& picture = *popup->FBitmapPanel->Bitmap;
    const TPoint shift = site == eDSLeft  ? TPoint{picture.Width() - 90, 0}
                         : site == eDSTop ? TPoint{0, picture.Height() - 90}
                                          : TPoint{0, 0};
    const std::unique_ptr<TBitmap> shown = test::GetWindowImage(popup->Handle());
    int compared = 0, mismatches = 0;
    for (int y = 0; y < popup->Height(); y += 3)
      for (int x = 0; x < popup->Width(); x += 3) {
        const int px = x + shift.X, py = y + shift.Y;
        if (px >= picture.Width() || py >= picture.Height()) continue;
        ++compared;
        if (test::PixelAt(*shown, x, y) != test::PixelAt(picture, px, py)) ++mismatches;
      }
    EXPECT_GT(compared, 90 / 3 * (vertical ? popup->Height() : popup->Width()) / 3 / 2);
    EXPECT_EQ(mismatches, 0);
    delete frame;
  }
}

TEST_F(PopupPanels, AClickClosesAFocusedPopupAndOpensItAgainAtOnceStartingADrag) {
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  std::vector<std::pair<TSectionNode*, bool>> drags;
  const TPanelDragStarter previous = SetPanelDragStarter(
      [&](TSectionNode* node, bool activeTabOnly, ISectionTreeOwner* owner) {
        EXPECT_EQ(owner, static_cast<ISectionTreeOwner*>(frame));
        drags.emplace_back(node, activeTabOnly);
      });
  button->ShowPopup(true);
  button->FocusPopup();
  ASSERT_TRUE(button->PopupPanel()->HasFocus());
  ClickOn(button);
  EXPECT_FALSE(button->PoppedUp());
  EXPECT_TRUE(drags.empty());
  // The mouse resting on the button does not bring back the popup the click closed; once it has
  // left the button, resting on it does.
  Clock.Advance(3000);
  EXPECT_FALSE(button->PoppedUp());
  MouseAway();
  test::PumpPending();
  MouseOn(button);
  Clock.Advance(2000);
  EXPECT_TRUE(button->PoppedUp());
  button->HidePanel();
  ASSERT_FALSE(button->PoppedUp());

  ClickOn(button);
  EXPECT_TRUE(button->PoppedUp());
  EXPECT_FALSE(button->AnimationRunning());
  EXPECT_TRUE(button->PopupPanel()->HasFocus());
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].first, frame->GetFirstSection()->GetSectionNode());
  EXPECT_TRUE(drags[0].second);

  // The caption starts the same drag, but not while the desktop layout is locked.
  auto* popup = dynamic_cast<TPopupPanel*>(button->PopupPanel());
  Client.DesktopLayoutLoaded = true;
  ClickOn(popup->pnlCaption);
  EXPECT_EQ(drags.size(), 1u);
  Client.DesktopLayoutLoaded = false;
  ClickOn(popup->pnlCaption);
  EXPECT_EQ(drags.size(), 2u);

  // The view goes: the popup frees itself and the button ignores clicks.
  delete popup->View;
  EXPECT_EQ(button->PopupPanel(), nullptr);
  test::PumpPending();
  for (int i = 0; i < Form->ControlCount(); ++i) EXPECT_NE(Form->Controls(i), static_cast<TControl*>(popup));
  ClickOn(button);
  EXPECT_FALSE(button->PoppedUp());
  EXPECT_EQ(drags.size(), 2u);
  SetPanelDragStarter(previous);
}

TEST_F(PopupPanels, APressThatActivatesTheDocumentWindowFocusesThePopupItLandsIn) {
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  button->ShowPopup(true);
  auto* popup = dynamic_cast<TPopupPanel*>(button->PopupPanel());
  ASSERT_NE(popup, nullptr);
  int focusEvents = 0;
  const TPopupPanelEvent frameHandler = popup->FOnFocus;
  popup->FOnFocus = [&](::TObject* sender, TBasePopupPanel* panel) {
    ++focusEvents;
    if (frameHandler) frameHandler(sender, panel);
  };

  TForm other(nullptr);
  other.SetBounds(400, 300, 200, 150);
  other.Show();
  SetActiveWindow(other.Handle());
  test::PumpPending();
  ASSERT_FALSE(popup->HasFocus());
  test::MousePress(popup->ScrollBox->Handle(), {20, 20});
  test::MouseRelease(popup->ScrollBox->Handle(), {20, 20});
  test::PumpPending();
  EXPECT_EQ(gui::GetActiveWindow(), Form->Handle());
  EXPECT_TRUE(popup->HasFocus());
  EXPECT_EQ(focusEvents, 1);

  // In the active window a press is an ordinary press.
  test::MouseClick(popup->ScrollBox->Handle(), {30, 30});
  test::PumpPending();
  EXPECT_EQ(focusEvents, 1);
  EXPECT_TRUE(button->PoppedUp());
}

TEST_F(PopupPanels, NoPopupOpensByHoveringDuringADragAndAButtonTakesItsTimersWithIt) {
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  EXPECT_FALSE(button->PopupVisible());
  frame->BeginPanelDrag(nullptr);
  EXPECT_FALSE(button->PopupVisible());
  MouseOn(button);
  Clock.Advance(3000);
  EXPECT_FALSE(button->PopupVisible()) << button->PoppedUp() << button->AnimationRunning();
  frame->EndPanelDrag();
  Clock.Advance(500 + 850);
  EXPECT_TRUE(button->PopupVisible());
  // Out and back: all five timers exist now.
  Clock.Advance(100);
  MouseAway();
  Clock.Advance(1000);
  EXPECT_FALSE(button->PopupVisible());
  for (int32_t id : {button->GetShowTimerID(), button->GetHideTimerID(), button->GetHoverTimerID(),
                     button->GetLeaveTimerID(), button->CheckTimerID()})
    EXPECT_NE(id, 0);
  EXPECT_EQ(TimerHandlers(), 5);
  // A failure inside a timer step comes back as an error status.
  button->Events.OnGetPopupRect = []() -> TRect { throw Exception("no room for the popup"); };
  EXPECT_FALSE(Succeeded(button->HandleTimerEvent(button->GetHoverTimerID())));
  EXPECT_FALSE(button->PopupVisible());
  frame->SetUnpinned(false);
  EXPECT_EQ(frame->PopupButtonCount(), 0);
  EXPECT_EQ(TimerHandlers(), 0);
}

TEST_F(PopupPanels, ASectionButtonCutsItsCaptionAndItsPopupShowsTheWholeTree) {
  // Two sections: one button for the tree, its text the views' texts joined (40 characters).
  View("A", "Alpha panel caption");
  View("B", "Beta panel caption");
  MakeSplit(eSTHorizontal, 50, {"A"}, {"B"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  ASSERT_EQ(frame->PopupButtonCount(), 1);
  TPopupPanelButton* section = ButtonOf(frame, 0);
  ASSERT_NE(dynamic_cast<TFractalPopupPanel*>(section->PopupPanel()), nullptr);
  EXPECT_EQ(Utf8Length("Alpha panel caption - Beta panel caption"), 40u);
  EXPECT_EQ(section->Caption(), "Alpha panel caption - Beta pa...");
  TBitmap measure(1, 1);
  measure.Canvas().Font().Assign(&section->Font());
  EXPECT_EQ(section->Height(), measure.Canvas().TextWidth(section->Caption()) + 12);
  EXPECT_EQ(section->Width(), ScaleToFormFont(Form.get(), 22));

  // The tree is lent to the popup; a click drags all of it; pinning gives it back to the frame.
  auto* popup = static_cast<TFractalPopupPanel*>(section->PopupPanel());
  EXPECT_EQ(frame->SectionNode()->ParentPanel(), popup->MainPanel);
  EXPECT_EQ(popup->GetViewCount(), 2);
  EXPECT_TRUE(popup->ContainsView("b"));
  EXPECT_FALSE(popup->MatchesView(popup->CurrentView()));
  // It slides out as a picture of the tree; the sections take the popup's room once it is out.
  section->ShowPopup(false);
  Clock.Advance(100);
  ASSERT_TRUE(section->PoppedUp());
  EXPECT_EQ(popup->Width(), frame->GetPopupRect().Width());
  EXPECT_EQ(frame->SectionNode()->Node1()->Frame()->Width(), popup->MainPanel->ClientWidth());
  section->HidePanel();
  std::vector<std::pair<TSectionNode*, bool>> drags;
  const TPanelDragStarter previous = SetPanelDragStarter(
      [&](TSectionNode* node, bool activeTabOnly, ISectionTreeOwner*) { drags.emplace_back(node, activeTabOnly); });
  ClickOn(section);
  EXPECT_TRUE(section->PoppedUp());
  EXPECT_EQ(drags, (std::vector<std::pair<TSectionNode*, bool>>{{frame->SectionNode(), false}}));
  SetPanelDragStarter(previous);
  // A view's new text reaches the button through the tree.
  frame->GetFirstSection()->CurrentView()->SetText("Alpha");
  EXPECT_EQ(section->Caption(), "Alpha - Beta panel caption");
  frame->SetUnpinned(false);
  EXPECT_EQ(frame->SectionNode()->ParentPanel(), frame->ExplorerFramePanel);
  EXPECT_EQ(frame->SectionNode()->GetSectionCount(), 2);
  // With the popup gone the tree's caption changes reach nothing of it.
  EXPECT_FALSE(frame->SectionNode()->OnCaptionChanged);
  frame->GetFirstSection()->CurrentView()->SetText("First");
}

TEST_F(PopupPanels, TheStripPlacesItsButtonsAgainWhenACaptionChanges) {
  View("A", "Files");
  View("B", "Messages");
  AddPanels(*Layout.TopSection, {"A", "B"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  ASSERT_EQ(frame->PopupButtonCount(), 2);
  TPopupPanelButton* first = ButtonOf(frame, 0);
  TPopupPanelButton* second = ButtonOf(frame, 1);
  EXPECT_EQ(second->Top(), first->Height());
  const int before = first->Height();
  first->PopupCurrentView()->SetText("Files of the whole project");
  EXPECT_EQ(first->Caption(), "Files of the whole project");
  EXPECT_GT(first->Height(), before);
  EXPECT_EQ(second->Top(), first->Height());
  EXPECT_EQ(dynamic_cast<TPopupPanel*>(first->PopupPanel())->pnlCaption->Caption(), "Files of the whole project");
}

TEST_F(PopupPanels, AButtonOnAVerticalStripReadsTopToBottom) {
  // The same caption on a left strip and on a top strip: the left one is the top one turned a
  // quarter clockwise.
  View("A", "Files");
  View("B", "Files");
  AddPanels(*Layout.TopSection, {"A"});
  TPanelFrame* left = Unpinned(eDSLeft);
  MouseAway();
  test::PumpPending();
  TPopupPanelButton* vertical = ButtonOf(left, 0);
  const TSize verticalSize{vertical->Width(), vertical->Height()};
  // Painted again with the mouse away from it.
  vertical->Invalidate();
  std::unique_ptr<TBitmap> v = test::GetWindowImage(vertical->Handle());
  delete left;
  TPanelFrameLayout topLayout(nullptr);
  AddPanels(*topLayout.TopSection, {"B"});
  topLayout.DockSite = eDSTop;
  TPanelFrame* top = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &topLayout);
  test::PumpPending();
  top->SetUnpinned(true);
  MouseAway();
  test::PumpPending();
  TPopupPanelButton* horizontal = ButtonOf(top, 0);
  ASSERT_EQ(verticalSize.cy, horizontal->Width());
  ASSERT_EQ(verticalSize.cx, horizontal->Height());
  horizontal->Invalidate();
  std::unique_ptr<TBitmap> h = test::GetWindowImage(horizontal->Handle());
  const int width = horizontal->Width() - 2, height = horizontal->Height() - 2;
  const TColor background = test::PixelAt(*h, 2, height / 2);
  int textPixels = 0, mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TColor pixel = test::PixelAt(*h, 1 + x, 1 + y);
      if (pixel != background && x >= 4 && x < width - 4 && y >= 2 && y < height - 2) ++textPixels;
      if (test::PixelAt(*v, 1 + (height - 1 - y), 1 + x) != pixel) ++mismatches;
    }
  EXPECT_GT(textPixels, 20);
  EXPECT_EQ(mismatches, 0);
  // The face is clBtnFace lightened by 10 when not hovered.
  EXPECT_EQ(background, LightenColor(static_cast<TColor>(ColorToRGBValue(clBtnFace)), 10));
  delete top;
}

TEST_F(PopupPanels, AButtonsFaceShowsHoveringInTheActiveWindowAndAnOutPopup) {
  View("A", "Files");
  AddPanels(*Layout.TopSection, {"A"});
  TPanelFrame* frame = Unpinned(eDSTop);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  TForm other(nullptr);
  other.SetBounds(500, 400, 150, 100);
  other.Show();
  const TColor face = static_cast<TColor>(ColorToRGBValue(clBtnFace));
  const struct {
    const char* Name;
    bool Hovered, Out, Active;
    int Lighten, Darken;
  } cases[] = {
      {"resting", false, false, true, 10, 15},
      {"hovered", true, false, true, 20, 30},
      {"out", false, true, true, 10, 30},
      {"hovered in an inactive window", true, false, false, 10, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetActiveWindow(c.Active ? Form->Handle() : other.Handle());
    if (c.Out)
      button->ShowPanel();
    else
      button->HidePanel();
    if (c.Hovered)
      MouseOn(button);
    else
      MouseAway();
    test::PumpPending();
    button->Invalidate();
    const std::unique_ptr<TBitmap> image = test::GetWindowImage(button->Handle());
    // The frame's corner and the face inside it, left of the text.
    EXPECT_EQ(test::PixelAt(*image, 1, 1), DarkenColor(face, c.Darken));
    EXPECT_EQ(test::PixelAt(*image, 3, button->Height() / 2), LightenColor(face, c.Lighten));
  }
}

// ---- The resizer ------------------------------------------------------------------------------------

struct TResizeCase {
  const char* Name;
  TDockSite Site;
  int Move;  // along the axis; 9999: far past the window's edge
  enum { Release, Escape, Quit } End;
};

TEST_F(PopupPanels, TheResizerMovesThePopupsInnerEdgeAndStoresTheDepth) {
  const TResizeCase cases[] = {
      {"left strip, 40 to the right", eDSLeft, 40, TResizeCase::Release},
      {"left strip, Escape", eDSLeft, 40, TResizeCase::Escape},
      {"top strip, the program quits", eDSTop, 30, TResizeCase::Quit},
      {"right strip, 30 to the left", eDSRight, -30, TResizeCase::Release},
      {"left strip, past the window", eDSLeft, 9999, TResizeCase::Release},
      {"top strip, 25 down", eDSTop, 25, TResizeCase::Release},
      {"bottom strip, 20 up", eDSBottom, -20, TResizeCase::Release},
  };
  View("A");
  for (const TResizeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool vertical = c.Site == eDSLeft || c.Site == eDSRight;
    TPanelFrameLayout layout(nullptr);
    AddPanels(*layout.TopSection, {"A"});
    layout.GetPanelLayoutByName("A")->FloatingWidth = 250;
    layout.GetPanelLayoutByName("A")->FloatingHeight = 150;
    layout.DockSite = c.Site;
    layout.DockedWidth = layout.DockedHeight = 200;
    TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &layout);
    test::PumpPending();
    frame->Unpin(frame->GetFirstSection()->CurrentView());
    test::PumpPending();
    TPopupPanelButton* button = ButtonOf(frame, 0);
    ASSERT_TRUE(button->PoppedUp());
    TBasePopupPanel* popup = button->PopupPanel();
    const TRect before = popup->BoundsRect();
    TPopupPanelResizer* resizer = popup->Resizer;
    // On the inner edge, across the strip's axis.
    ASSERT_EQ(vertical ? resizer->Width() : resizer->Height(), kPopupResizerSize);
    const int across = vertical ? resizer->Left() : resizer->Top();
    const int room = vertical ? popup->ClientWidth() : popup->ClientHeight();
    EXPECT_EQ(across, c.Site == eDSLeft || c.Site == eDSTop ? room - kPopupResizerSize : 0);
    EXPECT_EQ(resizer->Cursor(), vertical ? crHSplit : crVSplit);
    // The button is held on the popup's content; the loop then sees the move and the release.
    test::MousePress(popup->Handle(), {60, 60});
    test::PumpPending();
    ASSERT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    const TPoint start = resizer->ClientToScreen({1, 1});
    const TPoint end = vertical ? TPoint{start.X + c.Move, start.Y} : TPoint{start.X, start.Y + c.Move};
    const TPoint endClient = resizer->ScreenToClient(end);
    PostMessage(resizer->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(endClient.X, endClient.Y));
    // While the loop runs, the inverted pattern line stands on the screen at the tracked point.
    const TRect around = vertical ? Bounds(end.X - 2, start.Y + 20, 4, 8) : Bounds(start.X + 20, end.Y - 2, 8, 4);
    std::unique_ptr<TBitmap> during;
    const std::unique_ptr<TBitmap> screenBefore = test::ComposeScreen(around);
    if (c.Move < 1000) PostCall([&] { during = test::ComposeScreen(around); });
    const bool cancelled = c.End != TResizeCase::Release;
    if (c.End == TResizeCase::Escape) PostMessage(resizer->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    if (c.End == TResizeCase::Quit)
      PostQuitMessage(7);
    else
      PostMessage(resizer->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(endClient.X, endClient.Y));
    resizer->RunResize(start);
    if (c.End == TResizeCase::Quit) {
      // The quit ended the loop and waits for the program's own loop.
      TMsg quit;
      ASSERT_TRUE(PeekMessage(quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
      EXPECT_EQ(quit.wParam, 7u);
    }
    test::MouseRelease(popup->Handle(), {60, 60});
    test::PumpPending();
    EXPECT_EQ(GetCapture(), nullptr);
    if (during) {
      // Half the pixels of the line were inverted (the 50 % pattern).
      int inverted = 0;
      for (int y = 0; y < around.Height(); ++y)
        for (int x = 0; x < around.Width(); ++x)
          if (test::PixelAt(*during, x, y) == (test::PixelAt(*screenBefore, x, y) ^ 0xFFFFFF)) ++inverted;
      EXPECT_EQ(inverted, around.Width() * around.Height() / 2);
      // Cancelled, nothing changed: the line is gone and the screen is as before.
      if (cancelled) {
        const std::unique_ptr<TBitmap> after = test::ComposeScreen(around);
        for (int y = 0; y < around.Height(); ++y)
          for (int x = 0; x < around.Width(); ++x)
            EXPECT_EQ(test::PixelAt(*after, x, y), test::PixelAt(*screenBefore, x, y)) << x << "," << y;
      }
    }
    TRect expected = before;
    if (!cancelled) {
      // The tracked point stays inside the document window.
      const int limit = Form->ClientToScreen({Form->ClientWidth() - 1, 0}).X;
      const int moved = vertical ? std::min(end.X, limit) - start.X : c.Move;
      switch (c.Site) {
        case eDSLeft: expected.Right += moved; break;
        case eDSRight: expected.Left += moved; break;
        case eDSTop: expected.Bottom += moved; break;
        default: expected.Top += moved; break;
      }
    }
    const int depth = vertical ? expected.Width() : expected.Height();
    EXPECT_EQ(popup->BoundsRect(), expected);
    TPanelLayout* panel = layout.GetPanelLayoutByName("A");
    EXPECT_EQ(vertical ? panel->FloatingWidth : panel->FloatingHeight, depth);
    EXPECT_EQ(popup->Size, depth);
    // The next unpin opens at the stored depth.
    frame->Pin(button->PopupCurrentView());
    frame->Unpin(frame->GetFirstSection()->CurrentView());
    test::PumpPending();
    ASSERT_EQ(frame->PopupButtonCount(), 1);
    EXPECT_EQ(ButtonOf(frame, 0)->PopupPanel()->Depth(), depth);
    delete frame;
  }
}

// ---- Unpinning from the header ------------------------------------------------------------------------

TEST_F(PopupPanels, TheCornerSectionUnpinsTheFrameAndThePopupsPinButtonDocksItAgain) {
  Panels({"A", "B"});
  Layout.DockSite = eDSLeft;
  Layout.DockedWidth = 200;
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &Layout);
  test::PumpPending();
  TPanelFrameSection* section = frame->GetFirstSection();
  EXPECT_TRUE(section->UnpinButton->Visible());
  EXPECT_NE(frame->FrameMenu().Find("Unpin"), nullptr);
  section->SetCurrentPageName("B");
  section->UnpinButton->Click();
  test::PumpPending();
  ASSERT_TRUE(frame->Unpinned());
  EXPECT_EQ(Layout.State, ePSUnpinned);
  ASSERT_EQ(frame->PopupButtonCount(), 2);
  EXPECT_EQ(ButtonOf(frame, 0)->Caption(), "A");
  EXPECT_EQ(ButtonOf(frame, 1)->Caption(), "B");
  EXPECT_EQ(ButtonOf(frame, 1)->Top(), ButtonOf(frame, 0)->Height());
  // The popup of the view that was unpinned is out, at once.
  EXPECT_FALSE(ButtonOf(frame, 0)->PopupVisible());
  TPopupPanelButton* out = ButtonOf(frame, 1);
  ASSERT_TRUE(out->PoppedUp());
  EXPECT_EQ(out->PopupPanel()->Parent(), Form.get());
  const TRect strip = frame->GetPopupRect();
  EXPECT_EQ(out->PopupPanel()->BoundsRect(), Rect(strip.Left, strip.Top, strip.Left + 250, strip.Bottom));

  auto* popup = dynamic_cast<TPopupPanel*>(out->PopupPanel());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->PinButton->Visible());
  popup->PinButton->Click();
  test::PumpPending();
  EXPECT_FALSE(frame->Unpinned());
  EXPECT_EQ(Layout.State, ePSDocked);
  EXPECT_EQ(frame->PopupButtonCount(), 0);
  EXPECT_EQ(frame->GetFirstSection()->PageCount(), 2);
  EXPECT_EQ(frame->GetFirstSection()->CurrentPageName(), "B");
  EXPECT_TRUE(frame->GetFirstSection()->CurrentView()->Visible());
}

TEST_F(PopupPanels, APopupsCloseButtonHidesItsViewAndTheStripLosesItsButton) {
  Panels({"A", "B"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  ASSERT_EQ(frame->PopupButtonCount(), 2);
  TPopupPanelButton* second = ButtonOf(frame, 1);
  second->ShowPopup(true);
  auto* popup = dynamic_cast<TPopupPanel*>(second->PopupPanel());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->CloseButton->Visible());
  popup->CloseButton->Click();
  EXPECT_FALSE(Layout.GetPanelLayoutByName("B")->Visible);
  // The frame lets the click finish: 50 ms later the popup goes and the strip is built again.
  Clock.Advance(50);
  ASSERT_EQ(frame->PopupButtonCount(), 1);
  EXPECT_EQ(ButtonOf(frame, 0)->Caption(), "A");
  EXPECT_TRUE(frame->Unpinned());
  // While the desktop layout is locked a popup offers neither Close nor Pin.
  Client.DesktopLayoutLoaded = true;
  ButtonOf(frame, 0)->ShowPopup(true);
  auto* first = dynamic_cast<TPopupPanel*>(ButtonOf(frame, 0)->PopupPanel());
  EXPECT_FALSE(first->CloseButton->Visible());
  EXPECT_FALSE(first->PinButton->Visible());
  EXPECT_TRUE(first->PaneListButton->Visible());
}

TEST_F(PopupPanels, TheCaptionsRightButtonAsksForTheCloseMenuAndThePaneListButtonForThePanelList) {
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  button->ShowPopup(true);
  auto* popup = dynamic_cast<TPopupPanel*>(button->PopupPanel());
  ASSERT_NE(popup, nullptr);
  std::vector<TPoint> closeMenus;
  std::vector<TControl*> panelMenus;
  button->Events.OnCloseMenu = [&](IPopupPanelButton* sender, TPoint p) {
    EXPECT_EQ(sender, static_cast<IPopupPanelButton*>(button));
    closeMenus.push_back(p);
  };
  button->Events.OnPanelMenu = [&](IPopupPanelButton*, TControl* control) { panelMenus.push_back(control); };
  test::RightClick(popup->pnlCaption->Handle(), {12, 7});
  test::PumpPending();
  ASSERT_EQ(closeMenus.size(), 1u);
  EXPECT_EQ(closeMenus[0], popup->pnlCaption->ClientToScreen({12, 7}));
  ClickOn(popup->PaneListButton);
  EXPECT_EQ(panelMenus, std::vector<TControl*>{popup->PaneListButton});
  // The locked desktop layout opens no close menu; the panel list stays.
  Client.DesktopLayoutLoaded = true;
  test::RightClick(popup->pnlCaption->Handle(), {12, 7});
  ClickOn(popup->PaneListButton);
  EXPECT_EQ(closeMenus.size(), 1u);
  EXPECT_EQ(panelMenus.size(), 2u);
}

TEST_F(PopupPanels, InDocumentationModeAPopupsHeaderIsBlackWithWhiteText) {
  // The user's registry in a folder of the test's own.
  const TTestUserFolders user;
  ForgetDocumentationMode();
  // The header images are made once before (their black set is not what this looks at).
  ASSERT_NE(CreatePanelHeaderImageList(), nullptr);
  const std::string key = SpecialKey_SoftwareKorvanAppZeb() + "\\Client";
  {
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteInteger("Documentation Mode", 1);
  }
  ForgetDocumentationMode();
  // The look follows only while the document window is active.
  TForm other(nullptr);
  other.Show();
  SetActiveWindow(other.Handle());
  Panels({"A"});
  TPanelFrame* frame = Unpinned(eDSLeft);
  TPopupPanelButton* button = ButtonOf(frame, 0);
  auto* popup = dynamic_cast<TPopupPanel*>(button->PopupPanel());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->pnlHeader->BeginColor(), static_cast<TColor>(0xE5D2B7));
  SetActiveWindow(Form->Handle());
  button->ShowPopup(true);
  test::PumpPending();
  EXPECT_EQ(popup->pnlHeader->BeginColor(), clBlack);
  EXPECT_EQ(popup->pnlHeader->EndColor(), clBlack);
  EXPECT_EQ(popup->pnlCaption->Font().Color(), clWhite);
  const std::unique_ptr<TBitmap> header = test::GetWindowImage(popup->pnlHeader->Handle());
  EXPECT_EQ(test::PixelAt(*header, header->Width() / 2, 1), clBlack);
  int white = 0;
  for (int y = 0; y < header->Height(); ++y)
    for (int x = 0; x < header->Width() / 2; ++x)
      if (test::PixelAt(*header, x, y) == clWhite) ++white;
  EXPECT_GT(white, 10);
  ForgetDocumentationMode();
}

// ---- Start-up -------------------------------------------------------------------------------------------

using PopupButtonsOfTheProgram = TGUIManagerTest;

TEST_F(PopupButtonsOfTheProgram, TheGUIManagerOffersUnpinningWhileItLives) {
  EXPECT_NE(dynamic_cast<TPopupPanelButtonFactory*>(PopupButtonFactory()), nullptr);
  Manager = nullptr;
  Client.Manager = nullptr;
  EXPECT_EQ(PopupButtonFactory(), nullptr);
}

}  // namespace popuppanels
