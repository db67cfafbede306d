/*
 * Decides when an item's hint appears, what it says and where it stands. UpdateItemHint either
 * shows the hint at once or starts the show timer; both ways lead to ShowItemHint, which settles
 * the text, hands it to the window's ActivateHint and starts the hide timer. The window, the timer
 * ids and the explicit text are one state shared by the managers, which also records the manager
 * that last started a timer. ForgetBarHints has to run before that manager is gone, because the
 * timer callbacks keep a plain pointer to it.
 */
#include "bars/manager/XPBarHint.h"

#include <algorithm>
#include <memory>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBarSubMenu.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Hints.h"
#include "platform/gui/Menus.h"

namespace xpbars {
namespace {

constexpr gui::UINT kShowDelay = 1000;
constexpr gui::UINT kQuickReshowPeriod = 400;
constexpr gui::UINT kHideDelay = 10000;
constexpr int kCursorOffset = 20;
constexpr int kAbovePoint = 50;

// An id of 0 means that timer is not running. QuickTimer is used purely as such a flag: while it
// is non-zero the next hint needs no delay.
struct THintState {
  std::unique_ptr<TdxBarHintWindow> Window;
  TxpBarManager* Manager = nullptr;  // whose timers run
  gui::UINT_PTR ShowTimer = 0, HideTimer = 0, QuickTimer = 0;
  std::string ExplicitText;
};
// Lives while the program runs (no destruction at exit, after the windowing is gone).
THintState& Hints() {
  static THintState* state = new THintState();
  return *state;
}

void StopTimer(gui::UINT_PTR& id) {
  if (id) gui::KillTimer(nullptr, id);
  id = 0;
}

bool HintVisible() {
  TdxBarHintWindow* w = Hints().Window.get();
  return w && w->HandleAllocated() && gui::IsWindowVisible(w->Handle());
}

// A timer of the manager; it does nothing once the manager is being destroyed.
gui::UINT_PTR StartTimer(TxpBarManager* manager, gui::UINT ms, void (*step)(TxpBarManager*)) {
  // Recording the manager makes it the owner of the state: a pending step of another manager is
  // dropped when its timer fires.
  Hints().Manager = manager;
  return gui::SetTimer(nullptr, 0, ms, [manager, step](gui::HWND, gui::UINT, gui::UINT_PTR id, gui::DWORD) {
    // A system timer repeats until killed, so this makes it fire once.
    gui::KillTimer(nullptr, id);
    THintState& h = Hints();
    // The id is cleared before the step runs, since the step may start a new timer whose id must
    // survive.
    for (gui::UINT_PTR* t : {&h.ShowTimer, &h.HideTimer, &h.QuickTimer})
      if (*t == id) *t = 0;
    // The pointers are compared first, so a manager that ForgetBarHints has dropped is never
    // dereferenced, even by a tick that was already queued when the timer was killed.
    if (h.Manager != manager || manager->IsDestroying()) return;
    step(manager);
  });
}

gui::TFont StatusFont() {
  gui::TFont font;
  if (gui::Screen && gui::Screen->HintFont().Height() != 0)
    font.Assign(&gui::Screen->HintFont());
  else
    font.SetSize(8);
  return font;
}

}  // namespace

// ---- The window ----

TdxBarHintWindow::TdxBarHintWindow() : gui::TCustomControl(nullptr) {
  SetColor(gui::clInfoBk);
  SetVisible(false);
}

void TdxBarHintWindow::CreateParams(gui::TCreateParams& params) {
  gui::TCustomControl::CreateParams(params);
  // The inherited style is replaced outright: a disabled popup takes no mouse input, and without a
  // parent it does not depend on any form's window.
  params.Style = gui::WS_POPUP | gui::WS_DISABLED;
  params.ExStyle = gui::WS_EX_TOOLWINDOW | gui::WS_EX_TOPMOST | gui::WS_EX_NOACTIVATE;
  params.WndParent = nullptr;
}

void TdxBarHintWindow::WndProc(gui::TMessage& msg) {
  if (msg.Msg == gui::WM_MOUSEACTIVATE) {
    msg.Result = gui::MA_NOACTIVATE;
    return;
  }
  gui::TCustomControl::WndProc(msg);
}

// The font goes into the canvas before measuring, and Paint draws with that same canvas. A text
// measured as 120 by 13 gives a window of 126 by 19, the 3 pixels on each side being the margin
// Paint leaves.
void TdxBarHintWindow::ActivateHint(gui::TPoint p, std::string_view text, TxpBarManager* manager) {
  FText = text;
  if (manager && !manager->UseSystemFont())
    Canvas().Font().Assign(&manager->Font());
  else {
    const gui::TFont status = StatusFont();
    Canvas().Font().Assign(&status);
  }
  HandleNeeded();
  const gui::TRect work = WorkAreaAt(p);
  gui::TRect r = ::Rect(0, 0, work.Width(), 0);
  gui::DrawText(Canvas().Handle(), FText, r, gui::DT_CALCRECT | gui::DT_WORDBREAK | gui::DT_NOPREFIX);
  const int w = r.Width() + 6, h = r.Height() + 6;
  int x = p.X, y = p.Y;
  if (x + w > work.Right) x = work.Right - w;
  // ShowItemHint passes a point 20 below the cursor, so a flipped hint starts 30 above the cursor.
  if (y + h > work.Bottom) y = p.Y - kAbovePoint;
  // The left and top limits come last, so a hint too large for the work area loses its end and not
  // its beginning.
  x = std::max(x, work.Left);
  y = std::max(y, work.Top);
  gui::SetWindowPos(Handle(), gui::HWND_TOPMOST, x, y, w, h,
                    gui::SWP_NOACTIVATE | gui::SWP_SHOWWINDOW);
  SetVisible(true);
  Invalidate();
}

void TdxBarHintWindow::HideHint() {
  if (!HandleAllocated()) return;
  gui::ShowWindow(Handle(), gui::SW_HIDE);
  SetVisible(false);
}

void TdxBarHintWindow::Paint() {
  gui::HDC dc = Canvas().Handle();
  gui::TRect r = ClientRect();
  gui::FillRect(dc, r, gui::GetSysColorBrush(::COLOR_INFOBK));
  gui::DrawEdge(dc, r, gui::BDR_RAISEDOUTER, gui::BF_RECT);
  gui::TRect text = ::Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
  gui::SetBkMode(dc, gui::TRANSPARENT);
  gui::SetTextColor(dc, gui::GetSysColor(::COLOR_INFOTEXT));
  // The wrapping and prefix flags must match those used for measuring in ActivateHint, or the
  // lines would break differently from the size computed for them.
  gui::DrawText(dc, FText, text, gui::DT_WORDBREAK | gui::DT_NOCLIP | gui::DT_NOPREFIX);
}

TdxBarHintWindow* BarHintWindow() { return Hints().Window.get(); }

void detail::CreateBarHintWindow() {
  if (!Hints().Window) Hints().Window = std::make_unique<TdxBarHintWindow>();
}

void detail::FreeBarHintWindow() {
  THintState& h = Hints();
  StopTimer(h.ShowTimer);
  StopTimer(h.HideTimer);
  StopTimer(h.QuickTimer);
  h.Manager = nullptr;
  h.Window.reset();
}

void detail::ForgetBarHints(TxpBarManager* manager) {
  THintState& h = Hints();
  // A manager that did not start the latest timer leaves the state alone, so destroying it does
  // not take away another manager's hint.
  if (h.Manager != manager) return;
  StopTimer(h.ShowTimer);
  StopTimer(h.HideTimer);
  StopTimer(h.QuickTimer);
  if (h.Window) h.Window->HideHint();
  h.Manager = nullptr;
}

// ---- The manager's hint handling ----

void TxpBarManager::UpdateItemHint(bool show, std::string_view text) {
  if (FIsCustomizing || !FShowHint) return;
  THintState& h = Hints();
  h.ExplicitText = text;
  StopTimer(h.ShowTimer);
  // A visible hint or a running quick timer skips the delay, so moving from item to item changes
  // the hint at once; otherwise the wait is 1000 ms, counted afresh on each call because the show
  // timer was just stopped.
  if (show && (FSelectedItem || !text.empty())) {
    if (HintVisible() || h.QuickTimer)
      ShowItemHint();
    else
      h.ShowTimer = StartTimer(this, kShowDelay, [](TxpBarManager* m) { m->ShowItemHint(); });
    return;
  }
  if (HintVisible()) {
    h.Window->HideHint();
    StopTimer(h.HideTimer);
  }
  // With show set, this point is reached only when there is neither a selected item nor a text.
  // The timer's step is empty: its id being non-zero for 400 ms is the whole effect.
  if (show) {
    StopTimer(h.QuickTimer);
    h.QuickTimer = StartTimer(this, kQuickReshowPeriod, [](TxpBarManager*) {});
  }
}

void TxpBarManager::ShowItemHint() {
  THintState& h = Hints();
  if (!h.Window || IsDestroying()) return;
  std::string text = h.ExplicitText;
  TdxBarItemControl* item = FSelectedItem;
  gui::TPoint cursor;
  gui::GetCursorPos(cursor);
  // An explicit text skips the checks on the bar and the cursor; without one the text comes from
  // the selected item.
  if (text.empty()) {
    TCustomdxBarControl* bar = item ? item->Parent() : nullptr;
    if (!bar || !bar->HandleAllocated()) return;
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(bar);
    if (bar->IsMenuWindow() && !(menu && menu->DisplayOnlyButtons)) return;
    // The mouse may have moved on during the delay, so the item must still be the one under the
    // cursor.
    if (bar->ItemAtPos(bar->ScreenToClient(cursor)) != item) return;
    text = gui::GetShortHint(item->GetHint());
    // The action may rewrite the text, or refuse the hint by answering false, which also takes
    // down one already showing.
    if (auto* action = dynamic_cast<gui::TCustomAction*>(item->Item() ? item->Item()->GetAction() : nullptr))
      if (!action->DoHint(text)) {
        h.Window->HideHint();
        return;
      }
  }
  const bool enabled = !item || item->GetEnabled() || FShowHintForDisabledItems;
  if (text.empty() || !enabled) return;
  // The shortcut is added to explicit texts too when an item is selected, giving for example "Save
  // (Ctrl+S)".
  if (item && item->Item() && item->Item()->ShortCut() != 0 && gui::Application && gui::Application->HintShortCuts)
    text += " (" + gui::ShortCutToText(item->Item()->ShortCut()) + ")";
  h.Window->ActivateHint({cursor.X, cursor.Y + kCursorOffset}, text, this);
  // The hide time restarts with each showing, so a hint replaced after 9 seconds still stays its
  // full 10.
  StopTimer(h.HideTimer);
  h.HideTimer = StartTimer(this, kHideDelay, [](TxpBarManager*) {
    if (TdxBarHintWindow* w = BarHintWindow()) w->HideHint();
  });
}

}  // namespace xpbars
