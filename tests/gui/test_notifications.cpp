// Animated notification bubbles: their measures, colours and close-button pictures, the fade,
// slide and roll transitions on the fake clock, and the life of a notification at an anchor
// window (attention bounce, expiry, clicks, following and closing the anchor, shut-down).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/ProcessCursor.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPImageLists.h"

using namespace gui;

namespace {

// The caller owns the returned icon. Tests that build a control directly destroy it themselves;
// those that go through Start leave it to TearDown.
HICON NotifyTestIcon(int size) { return CreateStockIcon(TStockIcon::Information, size); }

// A visible top-level window the bubbles point at; counts the close requests it handles itself.
struct TNotifyTestAnchor {
  // The window procedure captures this, so the object must stay where it was built while the
  // window exists: copying it would also destroy the window twice.
  HWND hwnd = nullptr;
  int closes = 0;
  explicit TNotifyTestAnchor(TRect r) {
    hwnd = CreateWindowEx(WS_EX_TOOLWINDOW, "TNotifyTestAnchor", "", WS_POPUP | WS_VISIBLE, r.Left, r.Top, r.Width(),
                          r.Height(), nullptr, [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                            // Returning here keeps WM_CLOSE from DefWindowProc, which would
                            // destroy the window. The anchor therefore survives a close request,
                            // and a test can send a second one.
                            if (m == WM_CLOSE) {
                              ++closes;
                              return 0;
                            }
                            return DefWindowProc(h, m, w, l);
                          });
  }
  ~TNotifyTestAnchor() { DestroyWindow(hwnd); }
  TRect ClientOnScreen() const {
    TRect r;
    GetWindowRect(hwnd, r);  // a popup without frame: client area = window
    return r;
  }
};

// Baseline that tests adjust before Start: no transition, so bubbles appear and vanish without
// advancing a clock, and a popup duration of 0, so nothing expires by itself.
TAnimatedNotificationParams NotifyTestParams(HWND anchor, TPoint origin) {
  TAnimatedNotificationParams p;
  p.N_B_Window.Icon = NotifyTestIcon(16);
  p.N_B_Window.BackColor = 0x0099DEFF;
  // Both windows share one icon handle, which is why Start records just the small window's icon. A
  // test that gives the full window an icon of its own must destroy it itself.
  p.FullWindow.Icon = p.N_B_Window.Icon;
  p.FullWindow.Message = "Three documents were saved";
  p.FullWindow.BackColor = 0x0099DEFF;
  p.WindowOptions = woDrawFrame;
  p.Transition = {takNone, dirUp, 0};
  p.Anchor = {anchor, crnRightBottom, origin, 0};
  p.BehaviorOptions = boKeepWithinAnchorBounds;
  return p;
}

class Notifications : public ::testing::Test {
 protected:
  void TearDown() override {
    // Runs after the test body, so its local clock and anchor are already destroyed. Notifications
    // still alive, as after the bounce test or a failed ASSERT, must end before the icons they
    // were given are destroyed.
    TAnimatedNotificationRunner::FinalizeAll();
    for (HICON i : Icons) DestroyIcon(i);
    // Undoes the switch set by the slide test even if that test stops early; otherwise later tests
    // in the same process would also run without the function.
    SetSystemProcAbsent("UpdateLayeredWindowIndirect", false);
  }
  // The runner is not deleted by the tests: it frees itself when its notification ends, and the
  // returned pointer dangles from then on. Tests check Runners() to see that it has gone. Tests
  // with a fake clock create it before calling this.
  TAnimatedNotificationRunner* Start(const TAnimatedNotificationParams& p) {
    Icons.push_back(p.N_B_Window.Icon);
    auto* r = new TAnimatedNotificationRunner(p);
    r->Run();
    return r;
  }
  std::vector<HICON> Icons;
};

// Worked case: a 16 pixel icon gives a 24 by 24 box, whose smaller side is below 30, so the ear is
// 4 and dirDown adds it to the height, making 28. With 32 and dirRight the box is 40, the ear 8,
// and the width grows to 48.
TEST_F(Notifications, WindowsMeasureTheirContentAndAddEarAndCloseButton) {
  struct TCase {
    int icon;
    TXPDirection earSide;
    int width, height, ear;
  };
  // Icon + 8 both ways; the ear (by the smaller side: below 30, below 60, from 60) on its side.
  for (const TCase& c : {TCase{16, dirDown, 24, 28, 4}, TCase{32, dirRight, 48, 40, 8}, TCase{60, dirUp, 68, 84, 16}}) {
    TWindowParams wp;
    wp.Icon = NotifyTestIcon(c.icon);
    TAnimatedNotificationControl small(wp, false, {}, 0, c.earSide, nullptr);
    EXPECT_EQ(small.Width(), c.width) << c.icon;
    EXPECT_EQ(small.Height(), c.height) << c.icon;
    EXPECT_EQ(small.EarSize(), c.ear) << c.icon;
    TAnimatedNotificationControl full(wp, true, {}, 0, c.earSide, nullptr);
    ASSERT_NE(full.CloseButton(), nullptr);
    // The close button widens the full window by its own width and a gap of 4, on top of the size
    // the small window has for the same content.
    EXPECT_EQ(full.Width(), c.width + full.CloseButton()->Width() + 4);
    DestroyIcon(wp.Icon);
  }
  TWindowParams text;
  // The first word has 400 letters and no space to break at, yet the width must stay within 312,
  // so the text has to grow in height instead.
  text.Message = std::string(400, 'w') + " " + std::string(40, 'm') + " wraps within the box";
  TAnimatedNotificationControl wrapped(text, false, {}, 0, dirDown, nullptr);
  EXPECT_LE(wrapped.Width(), 4 + 300 + 8);
  EXPECT_GT(wrapped.Height(), 28);
  // An explicit size is taken as it stands: no ear is added although a direction is passed. The
  // slide test relies on this to get exact lengths.
  TWindowParams given;
  given.Size = {120, 50};
  TAnimatedNotificationControl fixed(given, false, {}, 0, dirDown, nullptr);
  EXPECT_EQ(fixed.Width(), 120);
  EXPECT_EQ(fixed.Height(), 50);
  EXPECT_EQ(fixed.EarSize(), 0);
}

// The expected shades scale the luminance of the background and keep its hue and saturation. The
// strongly coloured case uses a factor of 0.2, the two greys 0.1. The gradient runs from 1 +
// factor to 1 - factor, and the frame is darker still at 1 - 2 * factor, so 0.6 or 0.8.
TEST_F(Notifications, ColoursFollowTheSaturationAndTheCloseButtonTheLuminance) {
  struct TCase {
    TColor back;
    double factor;
    const char* image;
  };
  for (const TCase& c : {TCase{0x0099DEFF, 0.2, "ANIMCLOSEDARK"}, TCase{0x00808080, 0.1, "ANIMCLOSEDARK"},
                         TCase{0x00303030, 0.1, "ANIMCLOSELIGHT"}}) {
    TWindowParams wp;
    wp.BackColor = c.back;
    TAnimatedNotificationControl w(wp, true, {}, 0, dirDown, nullptr);
    uint8_t h, s, l;
    ColorToHSL(c.back, h, s, l);
    // The limit is applied before the cast because uint8_t would wrap: a luminance of 220 times
    // 1.2 is 264, which must become 255 and not 8.
    auto lit = [&](double f) { return HSLToColor(h, s, static_cast<uint8_t>(std::min(255L, std::lround(l * f)))); };
    EXPECT_EQ(w.StartColor(), lit(1 + c.factor)) << std::hex << c.back;
    EXPECT_EQ(w.EndColor(), lit(1 - c.factor)) << std::hex << c.back;
    EXPECT_EQ(w.FrameColor(), lit(1 - 2 * c.factor)) << std::hex << c.back;
    EXPECT_EQ(w.CloseButton()->ImageName(), c.image);
    EXPECT_GT(w.CloseButton()->Width(), 0);
  }
}

TEST_F(Notifications, TheCloseButtonShowsTheHandWhileTheMouseIsOverIt) {
  TWindowParams wp;
  wp.Message = "Saved";
  TAnimatedNotificationControl w(wp, true, {}, 0, dirDown, nullptr);
  const TRect button = w.CloseButton()->Bounds;
  // The steps run in order on one window, each starting from the hover state the previous one
  // left. The fourth puts the mouse back on the button so that WM_MOUSELEAVE arrives while it is
  // hot, as when the mouse goes from the button straight out of the window. That message carries
  // no position, so its point is a filler.
  struct TStep {
    UINT Message;
    TPoint At;
    int32_t Cursor;
  } const steps[] = {
      {WM_MOUSEMOVE, {2, 2}, IDC_ARROW},
      {WM_MOUSEMOVE, {(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2}, IDC_HANDPOINT},
      {WM_MOUSEMOVE, {2, 2}, IDC_ARROW},
      {WM_MOUSEMOVE, {button.Left + 1, button.Top + 1}, IDC_HANDPOINT},
      {WM_MOUSELEAVE, {0, 0}, IDC_ARROW},
  };
  for (const TStep& step : steps) {
    SendMessage(w.Handle(), step.Message, 0, MAKELPARAM(step.At.X, step.At.Y));
    EXPECT_EQ(ProcessCursor(), step.Cursor) << step.At.X << "," << step.At.Y;
    EXPECT_EQ(w.CloseButton()->Hot(), step.Cursor == IDC_HANDPOINT);
  }
}

// A tick is 7 ms here: 256 / 8 gives 32 steps, and 250 ms / 32 is 7.8, cut to whole milliseconds.
// Showing starts visible but fully transparent.
TEST_F(Notifications, FadeStepsByEightPerTickBothWays) {
  test::TFakeClock clock;
  TWindowParams wp;
  wp.Icon = NotifyTestIcon(16);
  TAnimatedNotificationControl w(wp, false, {takFade, dirUp, 250}, 0, dirDown, nullptr);
  DestroyIcon(wp.Icon);
  w.TransShow();
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Alpha(), 0);
  clock.Advance(7);
  EXPECT_EQ(w.Alpha(), 8);
  // Thirty more ticks make 31 * 8 = 248. The next step would reach 256 and is held at 255, where
  // the transition ends and Sign returns to 0.
  clock.Advance(7 * 30);
  EXPECT_EQ(w.Alpha(), 248);
  clock.Advance(7);
  EXPECT_EQ(w.Alpha(), 255);
  EXPECT_EQ(w.Sign(), 0);
  int finished = 0;
  w.TransHide([&] { ++finished; });
  clock.Advance(7);
  EXPECT_EQ(w.Alpha(), 247);
  // From 255 the fade needs 32 ticks to reach 0. The 41 given in total run past the end, which
  // shows that the callback is not repeated by a later tick.
  clock.Advance(7 * 40);
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(finished, 1);
  w.TransHide([&] { ++finished; });  // already hidden: nothing
  EXPECT_EQ(finished, 1);
}

TEST_F(Notifications, SlideWithoutTheIndirectUpdateShowsAtOnce) {
  test::TFakeClock clock;
  // Must be set before Start, because the runner replaces the requested slide with takNone while
  // starting, as its Params() show.
  SetSystemProcAbsent("UpdateLayeredWindowIndirect", true);
  TAnimatedNotificationParams p = NotifyTestParams(nullptr, {300, 300});
  p.Transition = {takSlide, dirUp, 250};
  p.Anchor.PopupDuration = 100;
  TAnimatedNotificationRunner* r = Start(p);
  EXPECT_EQ(r->Params().Transition.Kind, takNone);
  EXPECT_TRUE(r->NotaBeneWindow().Visible());
  EXPECT_EQ(r->NotaBeneWindow().Alpha(), 255);
  clock.Advance(100);  // expiry hides at once; the full window was never shown, the small one frees it
  EXPECT_TRUE(TAnimatedNotificationRunner::Runners().empty());
}

TEST_F(Notifications, SlideAndRollGrowTheVisiblePartFromTheirEdges) {
  test::TFakeClock clock;
  TWindowParams wp;
  wp.Size = {96, 40};
  struct TCase {
    TTransitionAnimationKind kind;
    TXPDirection dir;
  };
  // The windows are 96 by 40, so a horizontal step is 96 / 32 = 3 pixels and a vertical one 40 /
  // 32 = 1.25, rounded to 1. A tick is 64 ms / 32 = 2 ms. Slide and roll must report the same
  // visible part.
  for (const TCase& c : {TCase{takSlide, dirLeft}, TCase{takRoll, dirLeft}, TCase{takSlide, dirUp}}) {
    TAnimatedNotificationControl w(wp, false, {c.kind, c.dir, 64}, 0, dirRight, nullptr);
    w.TransShow();
    const bool horizontal = c.dir == dirLeft;
    const int length = horizontal ? 96 : 40, step = std::max(1, static_cast<int>(std::lround(length / 32.0)));
    EXPECT_TRUE(horizontal ? w.VisiblePart().Width() == 0 : w.VisiblePart().Height() == 0);
    for (int tick = 1; tick <= 3; ++tick) {
      clock.Advance(2);
      const TRect part = w.VisiblePart();
      EXPECT_EQ(horizontal ? part.Width() : part.Height(), step * tick) << c.kind << " " << tick;
      EXPECT_EQ(horizontal ? part.Right : part.Bottom, length);  // the far edge stays put
    }
    // Forty ticks cover the slower case: 96 pixels at 3 per tick take 32 ticks, but 40 pixels at 1
    // per tick take 40.
    clock.Advance(2 * 40);
    EXPECT_EQ(w.VisiblePart(), (TRect{0, 0, 96, 40}));
    EXPECT_EQ(w.Sign(), 0);
    w.TransHide();
    clock.Advance(2);
    EXPECT_EQ(horizontal ? w.VisiblePart().Width() : w.VisiblePart().Height(), length - step);
    clock.Advance(2 * 40);
    EXPECT_FALSE(w.Visible());
  }
}

TEST_F(Notifications, FadingBounceHalvesItsAmplitudeAndReturnsToItsOrigin) {
  test::TFakeClock clock;
  TAnimatedNotificationParams p = NotifyTestParams(nullptr, {300, 300});
  // The bounce waits 1000 ms, then runs for 216 ms in 6 repeats, so 36 ms each, or 12 steps of 3
  // ms. The first height is 24 pixels.
  p.NotaBene = {nakBounce, 1000, 216, 6, 24, true, dirUp, oriVertical};  // 3 ms per step
  TAnimatedNotificationRunner* r = Start(p);
  const TPoint origin = r->NotaBeneWindow().Position();
  clock.Advance(1000);
  std::vector<int> peaks(6, 0);
  // Two ticks more than the 72 of the whole animation, so that the last check sees the window at
  // rest.
  for (int tick = 0; tick < 6 * 12 + 2; ++tick) {
    const int repeat = r->AnimationRepeat();
    clock.Advance(3);
    const TPoint now = r->NotaBeneWindow().Position();
    EXPECT_EQ(now.X, origin.X);
    EXPECT_LE(now.Y, origin.Y);  // towards negative y only
    // A tick during which the repeat number changes is left out, since its position could belong
    // to either bounce. The bound of 6 keeps the index within peaks once the animation is over.
    if (repeat < 6 && r->AnimationRepeat() == repeat) peaks[repeat] = std::max(peaks[repeat], origin.Y - now.Y);
  }
  // Each height is half the one before in whole pixels: 24, 12, 6, 3, 1. The last would fall to 0
  // but stays at 1.
  EXPECT_EQ(peaks, (std::vector<int>{24, 12, 6, 3, 1, 1}));
  EXPECT_EQ(r->NotaBeneWindow().Position(), origin);
}

// SendMessage returns after the window has handled the message and there is no transition, so each
// effect can be checked on the next line.
TEST_F(Notifications, MouseAndClicksDriveTheLifeOfANotification) {
  test::TFakeClock clock;
  TAnimatedNotificationParams p = NotifyTestParams(nullptr, {300, 300});
  std::vector<std::string> calls;
  p.CloseClickCallback = [&] { calls.push_back("close"); };
  p.BodyClickCallback = [&] {
    calls.push_back("body");
    // The exception must not get out through the window procedure, and the full window must still
    // be hidden after it.
    throw Exception("a failing callback ends only itself");
  };
  TAnimatedNotificationRunner* r = Start(p);
  clock.Advance(60000);  // popup duration 0: stays
  ASSERT_TRUE(r->NotaBeneWindow().Visible());
  SendMessage(r->NotaBeneWindow().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  EXPECT_FALSE(r->NotaBeneWindow().Visible());
  EXPECT_TRUE(r->FullWindow().Visible());
  // The point lies on the body, not on the close button, yet the close callback runs too, and
  // before the body callback.
  SendMessage(r->FullWindow().Handle(), WM_LBUTTONUP, 0, MAKELPARAM(6, 10));
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "body"}));
  EXPECT_FALSE(r->FullWindow().Visible());
  EXPECT_EQ(TAnimatedNotificationRunner::Runners().size(), 1u);  // freed later, by its posted message
  // Delivers the posted message that frees the runner; r must not be used after this.
  test::PumpPending();
  EXPECT_TRUE(TAnimatedNotificationRunner::Runners().empty());
}

TEST_F(Notifications, ExpiryStopsOverTheFullWindowAndHidesBoth) {
  test::TFakeClock clock;
  TAnimatedNotificationParams p = NotifyTestParams(nullptr, {300, 300});
  p.Anchor.PopupDuration = 500;
  TAnimatedNotificationRunner* r = Start(p);
  clock.Advance(300);
  SendMessage(r->NotaBeneWindow().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  // The first move swaps the small window for the full one after 300 of the 500 ms. This one puts
  // the mouse over the full window, which holds the expiry off for the 5000 ms that follow.
  SendMessage(r->FullWindow().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  clock.Advance(5000);
  EXPECT_TRUE(r->FullWindow().Visible());
  SendMessage(r->FullWindow().Handle(), WM_MOUSELEAVE, 0, 0);
  // A whole popup duration after the mouse leaves must be enough. The check would also pass if
  // just the remaining 200 ms were counted.
  clock.Advance(500);
  EXPECT_TRUE(TAnimatedNotificationRunner::Runners().empty());
}

TEST_F(Notifications, BubblesFollowTheAnchorWithinItsClientArea) {
  test::TFakeClock clock;
  TNotifyTestAnchor anchor(TRect{100, 100, 500, 400});
  TAnimatedNotificationRunner* first = Start(NotifyTestParams(anchor.hwnd, {460, 380}));
  TAnimatedNotificationRunner* second = Start(NotifyTestParams(anchor.hwnd, {200, 380}));
  const TPoint small = first->NotaBeneWindow().Position(), full = first->FullWindow().Position();
  const TPoint other = second->NotaBeneWindow().Position();
  // SWP_NOSIZE makes the zero sizes ignored. The anchor goes from 100, 100 to 200, 150, so both
  // windows of the runner, the hidden full one included, must shift by exactly 100 and 50.
  SetWindowPos(anchor.hwnd, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(first->NotaBeneWindow().Position(), (TPoint{small.X + 100, small.Y + 50}));
  EXPECT_EQ(first->FullWindow().Position(), (TPoint{full.X + 100, full.Y + 50}));

  // The first runner installed the hook; the second still follows once it is gone.
  SendMessage(first->NotaBeneWindow().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  SendMessage(first->FullWindow().Handle(), WM_LBUTTONUP, 0, MAKELPARAM(6, 10));
  test::PumpPending();
  // Stops the test if the count is wrong, since the lines below use second, which would dangle if
  // its runner had been freed.
  ASSERT_EQ(TAnimatedNotificationRunner::Runners().size(), 1u);
  // Moves and shrinks the anchor to 60 by 40, so keeping the old offset would put the bubble
  // outside. The small window, at most 28 pixels high with its ear, still fits, so it must be
  // pulled in rather than just shifted.
  SetWindowPos(anchor.hwnd, nullptr, 150, 150, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  const TRect client = anchor.ClientOnScreen();
  const TPoint moved = second->NotaBeneWindow().Position();
  EXPECT_NE(moved, other);
  EXPECT_GE(moved.X, client.Left);
  EXPECT_GE(moved.Y, client.Top);
  EXPECT_LE(moved.Y + second->NotaBeneWindow().Height(), client.Bottom);

  // A close request frees the runner before the anchor's own procedure handles it.
  SendMessage(anchor.hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(TAnimatedNotificationRunner::Runners().empty());
  EXPECT_EQ(anchor.closes, 1);
  SendMessage(anchor.hwnd, WM_CLOSE, 0, 0);  // the anchor's procedure is back
  EXPECT_EQ(anchor.closes, 2);
}

// Three runners share one anchor. After FinalizeAll a close request must reach the anchor's own
// procedure exactly once, which shows that following the anchor left nothing behind that swallows
// or repeats messages.
TEST_F(Notifications, FinalizeAllEndsEveryNotification) {
  TNotifyTestAnchor anchor(TRect{100, 100, 500, 400});
  for (int i = 0; i < 3; ++i) Start(NotifyTestParams(anchor.hwnd, {300 + 20 * i, 380}));
  ASSERT_EQ(TAnimatedNotificationRunner::Runners().size(), 3u);
  TAnimatedNotificationRunner::FinalizeAll();
  EXPECT_TRUE(TAnimatedNotificationRunner::Runners().empty());
  SendMessage(anchor.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(anchor.closes, 1);
}

TEST_F(Notifications, TheBubbleShowsItsGradientInsideAndTheScreenAroundIt) {
  // A plain white form behind the bubble gives the see-through pixels a known colour. It is shown
  // before the notification starts so that it lies beneath it.
  TForm back(nullptr);
  back.SetBorderStyle(TFormBorderStyle::bsNone);
  back.SetColor(clWhite);
  back.SetBoundsRect(TRect{100, 100, 500, 400});
  back.Show();
  TAnimatedNotificationParams p = NotifyTestParams(nullptr, {300, 300});
  p.FullWindow.Message = "Saved";
  TAnimatedNotificationRunner* r = Start(p);
  SendMessage(r->NotaBeneWindow().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  test::PumpPending();
  TAnimatedNotificationControl& w = r->FullWindow();
  const TPoint at = w.Position();
  // The picture covers exactly the window's rectangle, so the pixel positions below are window
  // coordinates.
  auto shot = test::ComposeScreen(TRect{at.X, at.Y, at.X + w.Width(), at.Y + w.Height()});
  if (const char* dir = std::getenv("ZEB_NOTIFY_SHOT"))  // a picture to look at, with some screen around it
    test::ComposeScreen(TRect{at.X - 20, at.Y - 20, at.X + w.Width() + 20, at.Y + w.Height() + 20})
        ->SaveToFile(std::string(dir) + "/notification.bmp");
  EXPECT_EQ(test::PixelAt(*shot, 0, 0), clWhite);                       // outside the rounded corner
  EXPECT_EQ(test::PixelAt(*shot, 0, w.Height() - 1), clWhite);          // beside the ear's tip
  EXPECT_NE(test::PixelAt(*shot, w.Width() / 2, w.Height() - 2), clWhite);  // the ear near its tip
  // Both samples are in the middle column, just inside the top edge and just above the ear, to
  // stay off the frame and close to the two ends of the gradient.
  const TColor top = test::PixelAt(*shot, w.Width() / 2, 2), bottom = test::PixelAt(*shot, w.Width() / 2, w.Height() - w.EarSize() - 3);
  uint8_t h1, s1, l1, h2, s2, l2;
  ColorToHSL(top, h1, s1, l1);
  ColorToHSL(bottom, h2, s2, l2);
  EXPECT_GT(l1, l2);  // lighter at the top
}

}  // namespace
