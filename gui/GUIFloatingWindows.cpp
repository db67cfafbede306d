// The GUI manager's floating windows and transparency (gui/GUIFloatingWindows.h).
#include "gui/GUIFloatingWindows.h"

#include <algorithm>
#include <cmath>

#include "gui/commands/GUIPanelControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"
#include "platform/gui/Winapi.h"
#include "preferences/SystemPreferences.h"

using xpbars::TxpBar;
using xpbars::TxpBarControl;

namespace {

// To the nearest integer, halves to the even one (76.5 gives 76, 77.5 gives 78).
int RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  double rounded = lower;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded += 1.0;
  return static_cast<int>(rounded);
}

HWND HandleOf(IFloatingWindow* window) {
  HWND handle = nullptr;
  OleCheck(window->GetHandle(handle));
  return handle;
}

using TFloatingList = std::vector<ComPtr<IFloatingWindow>>;

bool Holds(const TFloatingList& list, IFloatingWindow* window) {
  return std::any_of(list.begin(), list.end(), [&](const ComPtr<IFloatingWindow>& item) { return item.Get() == window; });
}

// Removes the first entry of the window; false when there is none.
bool RemoveFirst(TFloatingList& list, IFloatingWindow* window) {
  auto it = std::find_if(list.begin(), list.end(), [&](const ComPtr<IFloatingWindow>& item) { return item.Get() == window; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// The distance from the point to the rectangle: 0 on or inside it, else the gaps across and down
// combined.
int DistanceToRect(const TPoint& point, const TRect& rect) {
  const int dx = std::max({rect.Left - point.X, 0, point.X - rect.Right});
  const int dy = std::max({rect.Top - point.Y, 0, point.Y - rect.Bottom});
  return RoundHalfEven(std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
}

}  // namespace

// ---- Levels ---------------------------------------------------------------------------------------

int TGUIFloatingWindows::TransparencyLevel(HWND window) const {
  const TSystemPreferences& preferences = GetSystemPreferences();
  const int most = 255 - RoundHalfEven(preferences.TransparencyHighest * 255 / 100.0);
  const int least = 255 - RoundHalfEven(preferences.TransparencyLowest * 255 / 100.0);
  if (!FTransparent) return least;
  if (!preferences.DynamicAutoTransparency) return most;
  TPoint cursor;
  TRect rect;
  gui::GetCursorPos(cursor);
  if (!window || !gui::GetWindowRect(window, rect)) return least;
  const int distance = DistanceToRect(cursor, rect);
  if (distance == 0) return most;
  const int force = preferences.TransparencyForce * 10;
  if (force == 0) return least;
  return std::min(least, most + RoundHalfEven(static_cast<double>(distance) * (least - most) / force));
}

void TGUIFloatingWindows::SetBarsTransparent(bool on, const std::vector<TxpBarControl*>* bars) {
  for (TxpBarControl* bar : bars ? *bars : xpbars::GetBarControlList()) {
    if (xpbars::TxpDxBar* owner = bar->xpBar()) owner->SetTransparent(on);
    if (bar->HandleAllocated()) bar->SetTransparencyLevel(TransparencyLevel(bar->Handle()));
  }
  const TFloatingList windows = FTransFloatingWindows;  // a server may unregister meanwhile
  for (const ComPtr<IFloatingWindow>& window : windows) {
    OleCheck(on ? window->InitTransparent() : window->DoneTransparent());
    OleCheck(window->SetTransparencyLevel(TransparencyLevel(HandleOf(window.Get()))));
  }
}

// ---- Automatic transparency -----------------------------------------------------------------------

void TGUIFloatingWindows::BeginTransparency(const TRect& rect) {
  if (!GetSystemPreferences().AutoTransparentToolbars || FTransparent || FTransparentByUser) return;
  FTransparent = true;
  auto meets = [&](HWND handle) {
    TRect windowRect, overlap;
    return gui::GetWindowRect(handle, windowRect) && IntersectRect(overlap, windowRect, rect);
  };
  std::vector<TxpBarControl*> bars;
  for (TxpBarControl* bar : xpbars::GetBarControlList())
    if (bar->Bar() && bar->Bar()->Visible() && bar->HandleAllocated() && meets(bar->Handle())) bars.push_back(bar);
  for (const ComPtr<IFloatingWindow>& window : FFloatingWindows)
    if (meets(HandleOf(window.Get()))) FTransFloatingWindows.push_back(window);
  SetBarsTransparent(true, &bars);
}

void TGUIFloatingWindows::UpdateTransparency() {
  for (TxpBarControl* bar : xpbars::GetBarControlList())
    if (bar->HandleAllocated()) bar->SetTransparencyLevel(TransparencyLevel(bar->Handle()));
  const TFloatingList windows = FTransFloatingWindows;
  for (const ComPtr<IFloatingWindow>& window : windows)
    OleCheck(window->SetTransparencyLevel(TransparencyLevel(HandleOf(window.Get()))));
}

void TGUIFloatingWindows::EndTransparency() {
  if (FTransparentByUser) return;
  // Cleared however making them opaque ends, so the next BeginTransparency starts afresh.
  struct TClear {
    TGUIFloatingWindows& Owner;
    ~TClear() {
      Owner.FTransparent = false;
      Owner.FTransFloatingWindows.clear();
    }
  } clear{*this};
  SetBarsTransparent(false);
  // The opaque windows repaint before the caller goes on.
  xpbars::ProcessPaintMessages();
}

// ---- Transparency by command ----------------------------------------------------------------------

void TGUIFloatingWindows::SetTransparentByUser(bool on) {
  if (FTransparent || on == FTransparentByUser) return;
  FTransparentByUser = on;
  // Without automatic transparency every bar window takes the least transparent alpha.
  SetBarsTransparent(FTransparentByUser);
}

// ---- Registered windows ---------------------------------------------------------------------------

void TGUIFloatingWindows::Register(IFloatingWindow* window) {
  if (!window) throw Exception("No floating window was given to register");
  FFloatingWindows.emplace_back(window);
}

void TGUIFloatingWindows::Unregister(IFloatingWindow* window) {
  if (!RemoveFirst(FFloatingWindows, window)) return;
  // A window its server took back is no longer faded or restored by the host.
  if (!Holds(FFloatingWindows, window)) {
    RemoveFirst(FTransFloatingWindows, window);
    RemoveFirst(FHiddenFloatingWindows, window);
  }
}

// Called by the bar manager inside its activation handling: a window whose server fails to answer
// is left as it is, and the others still follow.
void TGUIFloatingWindows::ShowFloatingWindows(bool show) {
  const TFloatingList windows = FFloatingWindows;
  for (const ComPtr<IFloatingWindow>& window : windows) {
    bool visible = false;
    HWND handle = nullptr;
    if (Failed(window->GetVisible(visible)) || !visible || Holds(FHiddenFloatingWindows, window.Get())) continue;
    if (Failed(window->GetHandle(handle)) || !handle) continue;
    if (show)
      gui::ShowWindow(handle, gui::SW_SHOWNOACTIVATE);
    else
      gui::SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                        gui::SWP_HIDEWINDOW | gui::SWP_NOACTIVATE | gui::SWP_NOZORDER | gui::SWP_NOMOVE |
                            gui::SWP_NOSIZE);
  }
}

// ---- The hide-floating toggle ---------------------------------------------------------------------

void TGUIFloatingWindows::ToggleHideFloating(int32_t selector) {
  if (selector < 0 || selector > 2)
    throw Exception("The hide-floating selector " + std::to_string(selector) + " is not one of 0, 1 and 2");
  if (!FHiddenFloatingWindows.empty() || !FHiddenBars.empty()) {
    RestoreHiddenBars();
    const TFloatingList hidden = std::exchange(FHiddenFloatingWindows, {});
    for (const ComPtr<IFloatingWindow>& window : hidden) gui::ShowWindow(HandleOf(window.Get()), gui::SW_SHOWNA);
    return;
  }
  HideFloatingBars(selector);
  for (const ComPtr<IFloatingWindow>& window : FFloatingWindows) {
    const HWND handle = HandleOf(window.Get());
    if (!gui::IsWindowVisible(handle)) continue;
    FHiddenFloatingWindows.push_back(window);
    gui::ShowWindow(handle, gui::SW_HIDE);
  }
}

namespace {

// Every floating bar (docking style none) of every bar manager of the process.
std::vector<TxpBar*> FloatingBars() {
  std::vector<TxpBar*> bars;
  xpbars::TdxBarManagerList& managers = xpbars::BarManagerList();
  for (int m = 0; m < managers.Count(); ++m)
    if (xpbars::TxpBarManager* manager = managers.GetBarManager(m); manager && manager->Bars())
      for (int i = 0; i < manager->Bars()->Count(); ++i)
        if (TxpBar* bar = manager->Bars()->GetItem(i); bar->GetDockingStyle() == dsNone) bars.push_back(bar);
  return bars;
}

// A bar that carries a panel frame, not a toolbar.
bool IsPanelBar(TxpBar* bar) {
  auto* host = dynamic_cast<xpbars::TxpDxBar*>(bar);
  return host && host->IsNewBar();
}

}  // namespace

// Panel bars for selectors 0 and 2, toolbars for 1 and 2; only visible ones, so that the restore
// shows exactly what was hidden.
void TGUIFloatingWindows::HideFloatingBars(int32_t selector) {
  for (TxpBar* bar : FloatingBars()) {
    const bool wanted = IsPanelBar(bar) ? selector != 1 : selector != 0;
    if (!wanted || !bar->Visible()) continue;
    FHiddenBars.push_back(bar);
    bar->SetVisible(false);
  }
}

// Bars docked or freed in the meantime stay as they are.
void TGUIFloatingWindows::RestoreHiddenBars() {
  const std::vector<TxpBar*> hidden = std::exchange(FHiddenBars, {});
  const std::vector<TxpBar*> floating = FloatingBars();
  for (TxpBar* bar : hidden)
    if (std::find(floating.begin(), floating.end(), bar) != floating.end()) bar->SetVisible(true);
}
