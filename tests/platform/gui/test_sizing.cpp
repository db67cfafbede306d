// Sizing a window by an edge where no window manager does it: the layer's own loop with the
// capture, every rectangle through WM_SIZING (which may snap it), the minimum tracking size, Esc
// putting the window back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/OwnFrame.h"
#include "platform/gui/Sizing.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A frameless form whose right and bottom 6 pixels are sizing edges and whose width snaps to
// multiples of 20 while it is sized.
class TSizedForm : public TForm {
 public:
  TSizedForm() : TForm(nullptr) { SetBorderStyle(TFormBorderStyle::bsNone); }
  std::vector<WPARAM> Edges;

 protected:
  void WndProc(TMessage& msg) override {
    switch (msg.Msg) {
      case WM_NCHITTEST: {
        TRect r;
        GetWindowRect(Handle(), r);
        const int x = GET_X_LPARAM(msg.LParam), y = GET_Y_LPARAM(msg.LParam);
        const bool right = x >= r.Right - 6, bottom = y >= r.Bottom - 6;
        msg.Result = right && bottom ? HTBOTTOMRIGHT : right ? HTRIGHT : bottom ? HTBOTTOM : HTCLIENT;
        return;
      }
      case WM_SIZING: {
        Edges.push_back(msg.WParam);
        auto* r = reinterpret_cast<TRect*>(msg.LParam);
        r->Right = r->Left + (r->Width() + 10) / 20 * 20;
        msg.Result = 1;
        return;
      }
      case WM_GETMINMAXINFO:
        reinterpret_cast<TMinMaxInfo*>(msg.LParam)->ptMinTrackSize = {60, 40};
        return;
      default:
        TForm::WndProc(msg);
    }
  }
};

TEST(EdgeSizing, TheLayersLoopSizesThroughWMSizingAndEscPutsTheWindowBack) {
  struct TCase {
    const char* What;
    TPoint Press;
    std::vector<TPoint> Moves;
    bool Escape;
    TRect Expected;
    WPARAM Edge;
  } const cases[] = {
      {"right edge, snapped", {297, 50}, {{310, 50}, {334, 52}}, false, Bounds(100, 100, 340, 100), WMSZ_RIGHT},
      {"corner, below the minimum", {297, 97}, {{1, 1}}, false, Bounds(100, 100, 60, 40), WMSZ_BOTTOMRIGHT},
      {"bottom edge, then Esc", {150, 97}, {{150, 160}}, true, Bounds(100, 100, 300, 100), WMSZ_BOTTOM},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSizedForm form;
    form.SetBounds(100, 100, 300, 100);
    form.Show();
    test::PumpPending();
    // The whole drag is queued first: the loop takes it from the queue.
    test::MousePress(form.Handle(), c.Press);
    for (const TPoint p : c.Moves) test::MouseMove(form.Handle(), p);
    if (c.Escape) test::KeyClick(form.Handle(), VK_ESCAPE);
    test::MouseRelease(form.Handle(), c.Moves.back());
    test::PumpPending();
    TRect r;
    GetWindowRect(form.Handle(), r);
    EXPECT_EQ(r, c.Expected) << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
    ASSERT_FALSE(form.Edges.empty());
    EXPECT_EQ(form.Edges.front(), c.Edge);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

}  // namespace

namespace {

// A window moved out of its parent to the desktop takes an owner afterwards, without being made
// again; a child takes none.
TEST(WindowOwner, ATopLevelWindowTakesAnOwnerAndAChildNone) {
  TForm form(nullptr);
  form.SetBounds(50, 50, 200, 100);
  form.Show();
  TPanel panel(nullptr);
  panel.SetBounds(10, 10, 50, 30);
  panel.SetParent(&form);
  const HWND h = panel.Handle();
  SetWindowLongPtr(h, GWLP_HWNDPARENT, reinterpret_cast<intptr_t>(form.Handle()));
  EXPECT_EQ(GetWindow(h, GW_OWNER), nullptr);
  SetParent(h, nullptr);
  EXPECT_EQ(GetWindow(h, GW_OWNER), nullptr);
  SetWindowLongPtr(h, GWLP_HWNDPARENT, reinterpret_cast<intptr_t>(form.Handle()));
  EXPECT_EQ(GetWindow(h, GW_OWNER), form.Handle());
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_HWNDPARENT), reinterpret_cast<intptr_t>(form.Handle()));
  EXPECT_EQ(panel.Handle(), h);
  SetWindowLongPtr(h, GWLP_HWNDPARENT, 0);
  EXPECT_EQ(GetWindow(h, GW_OWNER), nullptr);
  SetParent(h, form.Handle());
}

}  // namespace
