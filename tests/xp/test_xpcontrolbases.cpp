// The look-and-feel mode and scheme colours, the control bases, the value-state protocol and
// printing with the non-client area.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/LookSwitchGuard.h"
#include "xp/XPControlBases.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPLookSwitch.h"

using namespace gui;

namespace {

// The form has no owner, so the caller must delete it; the tests hold it in a unique_ptr. Controls
// created with the form as owner go with it.
TForm* NewForm(int width, int height) {
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, width, height);
  return form;
}

// A control that holds a value: changed until stored; counts what it was asked and any value-state
// message that reached it.
class TValueDouble : public TXPCustomControl {
 public:
  using TXPCustomControl::TXPCustomControl;
  // Tests set this by hand, and storing clears it, as in a control whose value has been saved.
  bool Changed = false;
  int Asked = 0, Stored = 0, Messages = 0;
  bool IsValueChanged() override {
    ++Asked;
    return Changed;
  }
  void StoreValue() override {
    ++Stored;
    Changed = false;
  }
  void Dispatch(TMessage& m) override {
    // The message is counted and then still passed on, so the base class answers it as usual.
    if (m.Msg == WM_XP_VALUESTATE) ++Messages;
    TXPCustomControl::Dispatch(m);
  }
};

}  // namespace

TEST(XPLookAndFeel, TheSwitchChoosesTheModeAndTheScheme) {
  TLookSwitchGuard guard;
  SetXPLookSwitch(false);
  EXPECT_EQ(GetLookAndFeelMode(), TLookAndFeelMode::lmClassic);
  InitColorScheme();
  // Both arrays must keep the order of the lambda below, because the lists are compared entry by
  // entry.
  const TColor systemScheme[] = {clWindow, clBtnFace, clHighlight, clHighlightText, clBtnShadow, clBtnHighlight, clGrayText};
  // The byte order is blue, green, red: 0xC56A31 is red 49, green 106 and blue 197.
  const TColor flatScheme[] = {0xFFFFFF, 0xDEEBEF, 0xC56A31, 0xFFFFFF, 0xBFC3C4, 0xEDF1F1, 0x92A1A1};
  // The globals are read at each call, so the same lambda shows the scheme before and after the
  // switch.
  auto scheme = [] {
    return std::vector<TColor>{XPWindowColor, XPFaceColor, XPSelectionColor, XPSelectionTextColor, XPShadowColor,
                               XPLightColor, XPDisabledTextColor};
  };
  EXPECT_EQ(scheme(), std::vector<TColor>(std::begin(systemScheme), std::end(systemScheme)));
  SetXPLookSwitch(true);
  EXPECT_EQ(GetLookAndFeelMode(), TLookAndFeelMode::lmOwnLook);
  InitColorScheme();
  EXPECT_EQ(scheme(), std::vector<TColor>(std::begin(flatScheme), std::end(flatScheme)));
}

TEST(XPLookAndFeel, MetricsAreMeasuredOnceAtStartUp) {
  EXPECT_EQ(GetScrollBarSize(), 17);
  EXPECT_EQ(GetCheckBoxSize(), (TSize{13, 13}));
  InitControlMetrics();  // the done flag keeps the values
  EXPECT_EQ(GetCheckBoxSize(), (TSize{13, 13}));
}

TEST(XPControlBases, ValueStateMessageAnswersForOneControl) {
  std::unique_ptr<TForm> form(NewForm(100, 60));
  auto* plain = new TXPCustomControl(form.get());
  plain->SetParent(form.get());
  auto* holder = new TValueDouble(form.get());
  holder->SetParent(form.get());
  EXPECT_NE(plain->ControlStyle & csDisplayDragImage, 0u);
  // A wParam of 1 asks whether the value has changed. A control without a value answers 0.
  EXPECT_EQ(SendMessage(plain->Handle(), WM_USER + 1, 1, 0), 0);
  holder->Changed = true;
  EXPECT_EQ(SendMessage(holder->Handle(), WM_USER + 1, 1, 0), 1);
  EXPECT_EQ(SendMessage(holder->Handle(), WM_USER + 1, 3, 0), 0);  // other values do nothing
  EXPECT_EQ(holder->Stored, 0);
  // A wParam of 2 stores the value. That clears Changed, so the question after it gets 0.
  SendMessage(holder->Handle(), WM_USER + 1, 2, 0);
  EXPECT_EQ(holder->Stored, 1);
  EXPECT_EQ(SendMessage(holder->Handle(), WM_USER + 1, 1, 0), 0);
}

TEST(XPControlBases, TypedWalkStopsAtTheFirstChangedControlAndStoresEveryValue) {
  std::unique_ptr<TForm> form(NewForm(200, 100));
  auto* page = new TXPCustomControl(form.get());
  page->SetParent(form.get());
  auto* first = new TValueDouble(form.get());
  first->SetParent(page);
  // A plain panel stands between the page and the nested control, to show that the walk goes on
  // through windows that have no value state of their own.
  auto* box = new TPanel(form.get());  // not a control of the library
  box->SetParent(page);
  auto* nested = new TValueDouble(form.get());
  nested->SetParent(box);
  auto* last = new TValueDouble(form.get());
  last->SetParent(page);
  nested->Changed = true;
  // The last control is changed too, so its count of 0 below can only come from the walk ending
  // early.
  last->Changed = true;

  EXPECT_TRUE(IsAnyValueChanged(form.get()));
  EXPECT_EQ(first->Asked, 1);
  EXPECT_EQ(nested->Asked, 1);
  EXPECT_EQ(last->Asked, 0);  // the walk stopped at the nested control

  StoreAllValues(form.get());
  // Storing does not depend on a change: the first control is unchanged and is stored all the
  // same.
  for (TValueDouble* c : {first, nested, last}) EXPECT_EQ(c->Stored, 1);
  EXPECT_FALSE(IsAnyValueChanged(form.get()));
  // With nothing changed any more the walk runs to its end, and only now is the last control
  // asked.
  EXPECT_EQ(last->Asked, 1);
  // A null root counts as having no changes.
  EXPECT_FALSE(IsAnyValueChanged(nullptr));
  for (TValueDouble* c : {first, nested, last}) EXPECT_EQ(c->Messages, 0);  // typed calls, no messages
}

namespace {

// Paints its client area green and its two-pixel non-client edge red through GetWindowDC; records
// what it saw of the print target.
class TBorderedControl : public TXPCustomControl {
 public:
  using TXPCustomControl::TXPCustomControl;
  HDC PrintDC = nullptr;
  int NCPaints = 0;
  bool PaintCopyWhileNCPainting = false;
  bool OtherWindowGotThePrintDC = false;
  bool ClientSawThePrintTarget = false;
  HWND Other = nullptr;

  // WM_NCPAINT is handled here completely and does not reach the base class, so the edge seen in
  // the image is the one drawn below.
  void Dispatch(TMessage& m) override {
    if (m.Msg != WM_NCPAINT) {
      TXPCustomControl::Dispatch(m);
      return;
    }
    ++NCPaints;
    PaintCopyWhileNCPainting = (ControlState & csPaintCopy) != 0;
    HDC dc = GetWindowDC(Handle());
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // FrameRect draws a line one pixel thick, so two nested frames make the two-pixel edge.
    FrameRect(dc, Rect(0, 0, Width(), Height()), red);
    FrameRect(dc, Rect(1, 1, Width() - 1, Height() - 1), red);
    DeleteObject(red);
    ReleaseDC(Handle(), dc);
    if (Other) {
      HDC otherDC = GetWindowDC(Other);
      // While this window is being printed, GetWindowDC for another window must still return that
      // window's own DC.
      OtherWindowGotThePrintDC = otherDC == PrintDC;
      ReleaseDC(Other, otherDC);
    }
  }

 protected:
  void CreateParams(TCreateParams& p) override {
    TXPCustomControl::CreateParams(p);
    // The client edge style reserves the non-client border that is painted red above; without it
    // the frame would lie over the client area.
    p.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void Paint() override {
    HDC dc = Canvas().Handle();
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, ClientRect(), green);
    DeleteObject(green);
    HDC windowDC = GetWindowDC(Handle());
    // Recorded on each client paint, so the test can tell whether the print target was still being
    // handed out at that point.
    ClientSawThePrintTarget = windowDC == PrintDC;
    ReleaseDC(Handle(), windowDC);
  }
};

}  // namespace

TEST(XPControlBases, PrintWithTheNonClientFlagShowsTheOwnBorder) {
  std::unique_ptr<TForm> form(NewForm(100, 60));
  auto* control = new TBorderedControl(form.get());
  control->SetBounds(10, 10, 30, 20);
  control->SetParent(form.get());
  form->Show();
  test::PumpPending();
  // Set only after the form is on screen, so the first ordinary painting skips the check against
  // another window.
  control->Other = form->Handle();

  struct TCase {
    LPARAM flags;
    bool border;
  };
  for (const TCase& c : {TCase{PRF_CLIENT | PRF_NONCLIENT, true}, TCase{PRF_CLIENT, false}}) {
    SCOPED_TRACE(c.flags);
    // The image has the size of the control and starts white, so an edge that was not printed
    // stays white.
    TBitmap image(30, 20, TPixelFormat::pf32bit);
    image.Canvas().Brush().SetColor(clWhite);
    image.Canvas().FillRect(Rect(0, 0, 30, 20));
    HDC dc = image.Canvas().Handle();
    control->PrintDC = dc;
    control->NCPaints = 0;
    // Set to true beforehand, so the later false proves that Paint ran during this print and got a
    // different DC.
    control->ClientSawThePrintTarget = true;
    const LRESULT result = SendMessage(control->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), c.flags);
    // The result is 1 when the non-client part was printed and 0 for the client area alone.
    EXPECT_EQ(result, c.border ? 1 : 0);
    EXPECT_EQ(control->NCPaints, c.border ? 1 : 0);
    EXPECT_FALSE(control->ClientSawThePrintTarget);  // no print target while the client paints
    EXPECT_EQ(test::PixelAt(image, 15, 10), clLime);  // the client area, inside the edge
    // The points are the first corner, a pixel of the inner frame on the left side, and the last
    // corner at (30 - 1, 20 - 1).
    for (TPoint p : {TPoint{0, 0}, TPoint{1, 10}, TPoint{29, 19}})
      EXPECT_EQ(test::PixelAt(image, p.X, p.Y), c.border ? clRed : clWhite) << p.X << "," << p.Y;
    if (c.border) {
      EXPECT_TRUE(control->PaintCopyWhileNCPainting);
      EXPECT_FALSE(control->OtherWindowGotThePrintDC);  // the print target serves the printed window alone
    }
    // The paint-copy state must not outlast the print, or later ordinary painting would take
    // itself for a copy.
    EXPECT_EQ(control->ControlState & csPaintCopy, 0u);
  }
  // Not printed when asked to check visibility while the control is hidden.
  control->Hide();
  TBitmap image(30, 20, TPixelFormat::pf32bit);
  control->NCPaints = 0;
  // With PRF_CHECKVISIBLE a hidden control is skipped although both parts are asked for, so the
  // count stays 0.
  SendMessage(control->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(image.Canvas().Handle()),
              PRF_CHECKVISIBLE | PRF_CLIENT | PRF_NONCLIENT);
  EXPECT_EQ(control->NCPaints, 0);
}

TEST(XPControlBases, TransparentControlShowsTheParentOrFillsItsColour) {
  std::unique_ptr<TForm> form(NewForm(80, 40));
  form->SetColor(clYellow);
  auto* control = new TXPCustomTransparentControl(form.get());
  control->SetBounds(10, 10, 20, 20);
  control->SetColor(clBlue);
  control->SetParent(form.get());
  form->Show();
  EXPECT_TRUE(control->Transparent());
  auto image = test::GetWindowImage(form->Handle());
  // The point (20, 20) on the form is the middle of the control, which covers 10 to 30 both ways.
  // Yellow is the form's colour showing through, and blue would be the control's own.
  EXPECT_EQ(test::PixelAt(*image, 20, 20), clYellow);
  control->SetTransparent(false);
  image = test::GetWindowImage(form->Handle());
  EXPECT_EQ(test::PixelAt(*image, 20, 20), clBlue);
  control->SetTransparent(true);
  control->SetDesigning(true);  // designed: always the own colour
  control->Invalidate();
  image = test::GetWindowImage(form->Handle());
  EXPECT_EQ(test::PixelAt(*image, 20, 20), clBlue);
}
