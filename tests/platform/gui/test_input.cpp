// Input: the focus walk with its messages, the dialog keys, access keys, characters and input-method
// commits, the mouse capture across windows, the layer's double clicks and the wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A focusable control that takes characters (or not) and records its keys.
class TKeyTarget : public TCustomControl {
 public:
  explicit TKeyTarget(TComponent* owner) : TCustomControl(owner) { TabStop = true; }
  bool WantChars = false;
  std::u16string Chars;
  std::u16string Composed;
  bool HandleComposition = false;

 protected:
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_GETDLGCODE) {
      m.Result = WantChars ? DLGC_WANTCHARS : 0;
      return;
    }
    if (m.Msg == WM_CHAR) Chars.push_back(static_cast<char16_t>(m.WParam));
    if (m.Msg == WM_IME_COMPOSITION && HandleComposition) {
      HIMC ctx = ImmGetContext(Handle());
      const LONG bytes = ImmGetCompositionString(ctx, static_cast<DWORD>(GCS_RESULTSTR), nullptr, 0);
      Composed.assign(static_cast<std::size_t>(bytes) / 2, u'\0');
      ImmGetCompositionString(ctx, static_cast<DWORD>(GCS_RESULTSTR), Composed.data(), static_cast<DWORD>(bytes));
      ImmReleaseContext(Handle(), ctx);
      return;
    }
    TCustomControl::Dispatch(m);
  }
};

// Records the focus messages of a control under its name.
void Record(TWinControl* c, std::vector<std::string>& log) {
  TWndMethod inner = c->WindowProc;
  c->WindowProc = [c, inner, &log](TMessage& m) {
    const char* what = m.Msg == WM_SETFOCUS ? "set" : m.Msg == WM_KILLFOCUS ? "kill" : m.Msg == CM_ENTER ? "enter"
                       : m.Msg == CM_EXIT   ? "exit" : nullptr;
    if (what) log.push_back(std::string(what) + " " + c->Name());
    inner(m);
  };
}

struct TDialog {
  TForm form{nullptr};
  TKeyTarget* edit = new TKeyTarget(&form);
  TPanel* panel = new TPanel(&form);
  TButton* beta = new TButton(&form);
  TButton* gamma = new TButton(&form);
  TButton* ok = new TButton(&form);
  std::vector<std::string> clicks;

  TDialog() {
    form.SetBounds(100, 100, 320, 200);
    edit->SetName("edit");
    edit->SetBounds(10, 10, 100, 20);
    edit->SetParent(&form);
    panel->SetName("panel");
    panel->SetBounds(10, 40, 250, 60);
    panel->SetParent(&form);
    int x = 10;
    for (auto [b, name, caption] : {std::tuple{beta, "beta", "&Beta"}, {gamma, "gamma", "&Gamma"}}) {
      b->SetName(name);
      b->SetCaption(caption);
      b->SetBounds(x, 10, 75, 25);
      b->SetParent(panel);
      x += 90;
    }
    beta->Cancel = true;
    ok->SetName("ok");
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetBounds(10, 120, 75, 25);
    ok->SetParent(&form);
    for (TButton* b : {beta, gamma, ok}) b->OnClick = [this, b](::TObject*) { clicks.push_back(b->Name()); };
  }
};

}  // namespace

TEST(Keys, TabWalksTheTabOrderWithFocusAndEnterExitMessages) {
  TDialog d;
  d.form.Show();
  test::PumpPending();
  ASSERT_EQ(GetFocus(), d.edit->Handle());  // the first tab stop of the activated form
  EXPECT_EQ(GetActiveWindow(), d.form.Handle());
  std::vector<std::string> log;
  for (TWinControl* c : std::initializer_list<TWinControl*>{d.edit, d.panel, d.beta, d.gamma, d.ok}) Record(c, log);

  const struct {
    TShiftState shift;
    std::vector<std::string> expected;
  } steps[] = {
      {{}, {"kill edit", "set beta", "exit edit", "enter panel", "enter beta"}},
      {{}, {"kill beta", "set gamma", "exit beta", "enter gamma"}},
      {{}, {"kill gamma", "set ok", "exit gamma", "exit panel", "enter ok"}},
      {{}, {"kill ok", "set edit", "exit ok", "enter edit"}},  // wraps around
      {{ssShift}, {"kill edit", "set ok", "exit edit", "enter ok"}},
      {{ssShift}, {"kill ok", "set gamma", "exit ok", "enter panel", "enter gamma"}},
  };
  for (const auto& step : steps) {
    log.clear();
    test::KeyClick(d.form.Handle(), VK_TAB, step.shift);
    test::PumpPending();
    EXPECT_EQ(log, step.expected);
  }
  EXPECT_TRUE(d.gamma->Focused());
  EXPECT_EQ(d.form.ActiveControl, d.gamma);
  EXPECT_TRUE(d.clicks.empty());  // Tab is a dialog key, never a click
}

TEST(Keys, DialogKeysAndAccessKeysPressTheirButtons) {
  TDialog d;
  d.form.Show();
  test::PumpPending();
  ASSERT_TRUE(d.edit->Focused());
  const struct {
    const char* what;
    std::function<void()> input;
    std::vector<std::string> clicks;
  } cases[] = {
      {"Enter: the default button", [&] { test::KeyClick(d.edit->Handle(), VK_RETURN); }, {"ok"}},
      {"Escape: the cancel button", [&] { test::KeyClick(d.edit->Handle(), VK_ESCAPE); }, {"beta"}},
      {"a character the control does not want", [&] { test::TypeText(d.edit->Handle(), "g"); }, {"gamma"}},
      {"Alt and the access letter", [&] { test::KeyClick(d.edit->Handle(), 'B', {ssAlt}); }, {"beta"}},
      {"a letter no caption marks", [&] { test::TypeText(d.edit->Handle(), "x"); }, {}},
      {"Enter with Ctrl held", [&] { test::KeyClick(d.edit->Handle(), VK_RETURN, {ssCtrl}); }, {}},
  };
  for (const auto& c : cases) {
    d.clicks.clear();
    c.input();
    test::PumpPending();
    EXPECT_EQ(d.clicks, c.clicks) << c.what;
    EXPECT_TRUE(d.edit->Focused()) << c.what;
  }
  // On a focused button Enter presses that button, not the default one.
  d.gamma->SetFocus();
  d.clicks.clear();
  test::KeyClick(d.gamma->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(d.clicks, std::vector<std::string>{"gamma"});
  // A disabled window gets no keys: Escape goes nowhere while the form is disabled.
  d.clicks.clear();
  EnableWindow(d.form.Handle(), 0);
  test::KeyClick(d.form.Handle(), VK_ESCAPE);
  test::PumpPending();
  EXPECT_TRUE(d.clicks.empty());
  EnableWindow(d.form.Handle(), 1);
}

TEST(Keys, CharactersComeAsUtf16UnitsAndKeyPreviewComesFirst) {
  TDialog d;
  d.edit->WantChars = true;
  std::vector<std::string> order;
  d.form.KeyPreview = true;
  d.form.OnKeyDown = [&](::TObject*, WORD& key, TShiftState) { order.push_back("form " + std::to_string(key)); };
  d.edit->OnKeyDown = [&](::TObject*, WORD& key, TShiftState shift) {
    order.push_back("edit " + std::to_string(key) + (shift.Contains(ssShift) ? " shift" : ""));
  };
  d.form.Show();
  test::PumpPending();
  test::KeyClick(d.edit->Handle(), VK_F1 + 1, {ssShift});
  test::TypeText(d.edit->Handle(), "g\xC3\xA9\xF0\x9D\x84\x9E");  // g, é and a letter beyond the BMP
  test::PumpPending();
  EXPECT_EQ(order, (std::vector<std::string>{"form 16", "edit 16 shift", "form 113", "edit 113 shift", "form 71", "edit 71"}));
  EXPECT_EQ(d.edit->Chars, std::u16string(u"g\u00E9\U0001D11E"));  // the last as two units
  EXPECT_TRUE(d.clicks.empty());  // wanted characters are no access keys
  EXPECT_GE(gui::GetKeyState(VK_SHIFT), 0);  // released again

  // Input-method commits: read as UTF-16 bytes by a control that handles them, else characters.
  d.edit->Chars.clear();
  test::CommitInputMethodText(d.edit->Handle(), "\xE6\xBC\xA2\xE5\xAD\x97");
  test::PumpPending();
  EXPECT_EQ(d.edit->Chars, u"\u6F22\u5B57");
  d.edit->Chars.clear();
  d.edit->HandleComposition = true;
  test::CommitInputMethodText(d.edit->Handle(), "\xE6\xBC\xA2\xE5\xAD\x97");
  test::PumpPending();
  EXPECT_EQ(d.edit->Composed, u"\u6F22\u5B57");
  EXPECT_TRUE(d.edit->Chars.empty());
}

TEST(Mouse, CaptureKeepsEveryMessageAtItsHolderInItsClientCoordinates) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(200, 150, 200, 120);
  auto* button = new TButton(&form);
  button->SetBounds(20, 30, 80, 25);
  button->SetParent(&form);
  auto* box = new TPaintBox(&form);
  box->SetBounds(120, 30, 40, 40);
  box->SetParent(&form);
  TForm other(nullptr);
  other.SetBorderStyle(TFormBorderStyle::bsNone);
  other.SetBounds(500, 150, 100, 100);
  std::vector<std::string> otherLog;
  other.OnMouseMove = [&](::TObject*, TShiftState, int, int) { otherLog.push_back("move"); };
  form.Show();
  other.Show();
  test::PumpPending();

  std::vector<std::string> log;
  TWndMethod inner = button->WindowProc;
  button->WindowProc = [&, inner](TMessage& m) {
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST)
      log.push_back(std::to_string(m.Msg) + " " + std::to_string(m.XPos()) + "," + std::to_string(m.YPos()));
    if (m.Msg == WM_CAPTURECHANGED) log.push_back("capture changed");
    inner(m);
  };
  test::MousePress(button->Handle(), {5, 6});
  test::PumpPending();
  EXPECT_EQ(GetCapture(), button->Handle());
  test::MouseMove(button->Handle(), {-40, -70});  // outside the form, above and to the left
  test::MouseMove(button->Handle(), {330, 20});   // over the other form
  test::MouseRelease(button->Handle(), {330, 20});
  test::PumpPending();
  EXPECT_EQ(log, (std::vector<std::string>{"512 5,6", "513 5,6", "512 -40,-70", "512 330,20", "514 330,20", "capture changed"}));
  EXPECT_TRUE(otherLog.empty());
  EXPECT_EQ(GetCapture(), nullptr);

  // A graphic control holds the capture through its parent's handle.
  std::vector<std::string> boxLog;
  box->OnMouseDown = [&](::TObject*, TMouseButton, TShiftState s, int x, int y) {
    boxLog.push_back(std::string(s.Contains(ssDouble) ? "double " : "down ") + std::to_string(x) + "," + std::to_string(y));
  };
  box->OnMouseUp = [&](::TObject*, TMouseButton, TShiftState, int x, int y) {
    boxLog.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  test::MousePress(form.Handle(), {130, 40});
  test::PumpPending();
  EXPECT_EQ(GetCaptureControl(), box);
  test::MouseRelease(form.Handle(), {100, -20});
  // The layer's double click: the next press at once on the same place; the one after is a press.
  test::MouseClick(form.Handle(), {130, 40});
  test::MouseClick(form.Handle(), {131, 41});
  test::PumpPending();
  EXPECT_EQ(boxLog, (std::vector<std::string>{"down 10,10", "up -20,-50", "double 10,10", "up 10,10", "down 11,11", "up 11,11"}));

  // Taking the capture from a holder tells it who has it now.
  std::vector<LPARAM> changed;
  HWND first = CreateWindowEx(0, "TCaptureTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CAPTURECHANGED) changed.push_back(l);
    return DefWindowProc(h, m, w, l);
  });
  SetCapture(first);
  SetCapture(button->Handle());
  EXPECT_EQ(changed, std::vector<LPARAM>{reinterpret_cast<LPARAM>(button->Handle())});
  SetCapture(first);
  ReleaseCapture();
  EXPECT_EQ(changed.back(), 0);
  // Deactivation cancels the mode of the holder: it lets the capture go.
  SetCapture(button->Handle());
  SetActiveWindow(other.Handle());
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(first);
}

// A move keeps the screen point the window system reported even when the window it came through
// has moved on since (a window following the pointer).
TEST(Mouse, AMoveKeepsTheReportedScreenPoint) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(200, 150, 200, 120);
  auto* button = new TButton(&form);
  button->SetBounds(20, 30, 80, 25);
  button->SetParent(&form);
  form.Show();
  test::PumpPending();
  std::vector<TPoint> moves;
  TWndMethod inner = button->WindowProc;
  button->WindowProc = [&, inner](TMessage& m) {
    if (m.Msg == WM_MOUSEMOVE) moves.push_back({m.XPos(), m.YPos()});
    inner(m);
  };
  test::MousePress(button->Handle(), {3, 4});
  test::PumpPending();
  ASSERT_EQ(GetCapture(), button->Handle());
  moves.clear();
  // Through the form at 25,35 of where it was; the pointer is at 400,300 on the screen.
  test::MouseMoveReported(form.Handle(), {25, 35}, {400, 300});
  test::PumpPending();
  EXPECT_EQ(moves, (std::vector<TPoint>{TPoint{180, 120}}));
  test::MouseRelease(button->Handle(), {3, 4});
  test::PumpPending();
}

TEST(Mouse, TheWheelGoesToTheFocusAndDisabledControlsGetNoClicks) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(100, 100, 200, 120);
  auto* focused = new TKeyTarget(&form);
  focused->SetBounds(10, 10, 50, 20);
  focused->SetParent(&form);
  auto* button = new TButton(&form);
  button->SetBounds(100, 10, 80, 25);
  button->SetParent(&form);
  int clicks = 0;
  button->OnClick = [&](::TObject*) { ++clicks; };
  std::vector<int> wheel;
  TWndMethod inner = focused->WindowProc;
  focused->WindowProc = [&, inner](TMessage& m) {
    if (m.Msg == WM_MOUSEWHEEL) wheel.push_back(GET_WHEEL_DELTA_WPARAM(m.WParam));
    inner(m);
  };
  form.Show();
  test::PumpPending();
  ASSERT_TRUE(focused->Focused());
  test::MouseWheel(button->Handle(), {5, 5}, -120);
  test::PumpPending();
  EXPECT_EQ(wheel, std::vector<int>{-120});
  button->SetEnabled(false);
  test::MouseClick(button->Handle(), {5, 5});
  test::PumpPending();
  EXPECT_EQ(clicks, 0);
  button->SetEnabled(true);
  test::MouseClick(button->Handle(), {5, 5});
  test::PumpPending();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->Focused());  // a pressed button takes the focus
}
