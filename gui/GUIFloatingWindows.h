// The GUI manager's floating windows and transparency. Servers register their own top-level
// floating windows (tool palettes, inspectors, IFloatingWindow); these follow the host's floating
// bars: they hide while the application is inactive, fade together with the bar windows under an
// operation a server brackets with Begin and End, and vanish with the floating bars at the
// hide-floating toggle. Bar windows fade through their layered window, server windows fade
// themselves. The GUI manager owns one and answers its interface calls through it; the operations
// here throw exceptions whose texts name what is wrong.
//
// Levels are alphas 0 (invisible) to 255 (opaque), taken from the system preferences at every use:
// TransparencyHighest and TransparencyLowest (percentages) give the most and the least transparent
// alpha; with DynamicAutoTransparency the level runs in a straight line from the most transparent
// (cursor over the window) to the least transparent (cursor TransparencyForce tens of pixels away).
#pragma once

#include <cstdint>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"

namespace xpbars {
class TxpBar;
class TxpBarControl;
}  // namespace xpbars

class TGUIFloatingWindows {
 public:
  // ---- Levels ----
  // The alpha for one window: without automatic transparency the least transparent alpha, with it
  // the most transparent one, or, with dynamic transparency, one between them by the cursor's
  // distance from the window.
  int TransparencyLevel(HWND window) const;

  // ---- Automatic transparency ----
  // With AutoTransparentToolbars, unless it runs already or transparency by command is on: the
  // visible bar windows and the registered windows over the screen rectangle become transparent.
  void BeginTransparency(const TRect& rect);
  // Every bar window and every window made transparent takes its level again.
  void UpdateTransparency();
  // Unless transparency by command is on: everything opaque again, painted before it returns.
  void EndTransparency();

  // ---- Transparency by command ----
  // Every bar window at the least transparent level; ignored while automatic transparency runs.
  void SetTransparentByUser(bool on);
  bool TransparentByUser() const { return FTransparentByUser; }

  // ---- Registered windows ----
  void Register(IFloatingWindow* window);
  // Takes the first registration out; the last one also ends the window's fading and hiding.
  void Unregister(IFloatingWindow* window);
  int Count() const { return static_cast<int>(FFloatingWindows.size()); }
  // The bar manager's hook after it showed (true) or hid (false) its floating bars on an activation
  // change: the registered windows that want to be seen and that the toggle did not hide follow,
  // without activation (and, hidden, without moving, sizing or restacking).
  void ShowFloatingWindows(bool show);

  // ---- The hide-floating toggle ----
  // Restores what the last call hid; otherwise hides the floating panel bars (selector 0), the
  // floating toolbars (1) or both (2), each only when visible, and the visible registered floating
  // windows. Another selector is an error.
  void ToggleHideFloating(int32_t selector);

 private:
  // Each bar window of the list (every bar window of the process without one) is switched to
  // transparent or opaque and given its level; then each window of FTransFloatingWindows is
  // prepared for transparency (on) or made opaque again, and given its level.
  void SetBarsTransparent(bool on, const std::vector<xpbars::TxpBarControl*>* bars = nullptr);
  void HideFloatingBars(int32_t selector);
  void RestoreHiddenBars();

  bool FTransparent = false;
  bool FTransparentByUser = false;
  std::vector<xpbars::TxpBar*> FHiddenBars;  // hidden by the toggle; used only while still floating bars
  std::vector<ComPtr<IFloatingWindow>> FFloatingWindows;        // registration order
  std::vector<ComPtr<IFloatingWindow>> FTransFloatingWindows;   // made transparent by BeginTransparency
  std::vector<ComPtr<IFloatingWindow>> FHiddenFloatingWindows;  // hidden by the toggle
};
