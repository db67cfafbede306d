// The module's three thread hooks, which stand for the application-wide message filter: the
// keyboard hook, the mouse hook and the sent-message hook that routes a form's messages to its
// manager. Installed with the first manager and removed with the last.
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"

namespace xpbars {
namespace {

constexpr gui::WPARAM kImeProcessKey = 229;

gui::HHOOK gKeyboardHook = nullptr;
gui::HHOOK gMouseHook = nullptr;
gui::HHOOK gCallWndProcHook = nullptr;
// A key-down the hook swallowed: its key-up is swallowed too.
gui::WPARAM gSwallowedKey = 0;

bool KeyIsUp(gui::LPARAM keyData) { return (static_cast<uint32_t>(keyData) & 0x80000000u) != 0; }

gui::LRESULT KeyboardHook(int code, gui::WPARAM key, gui::LPARAM keyData) {
  if (code == gui::HC_ACTION && key != kImeProcessKey) {
    if (gSwallowedKey && KeyIsUp(keyData) && key == gSwallowedKey) {
      gSwallowedKey = 0;
      return 1;
    }
    if (key == static_cast<gui::WPARAM>(gui::VK_F1) && !KeyIsUp(keyData) && OnBarItemHelp) {
      TCustomdxBarControl* bar = ActiveBarControl();
      if (!bar) {
        gui::TPoint p;
        gui::GetCursorPos(p);
        bar = BarControlOfHandle(gui::WindowFromPoint(p));
      }
      if (bar && bar->SelectedControl()) {
        bool handled = false;
        OnBarItemHelp(bar->SelectedControl(), handled);
        if (handled) {
          gSwallowedKey = key;
          return 1;
        }
      }
    }
  }
  return gui::CallNextHookEx(gKeyboardHook, code, key, keyData);
}

gui::LRESULT MouseHook(int code, gui::WPARAM msg, gui::LPARAM data) {
  return gui::CallNextHookEx(gMouseHook, code, msg, data);
}

// The manager of a floating bar window, when the window is one.
TxpBarManager* ManagerOfBarWindow(gui::HWND hwnd, TCustomdxBarControl*& bar) {
  bar = BarControlOfHandle(hwnd);
  return bar && bar->DockingStyle() == dsNone ? bar->BarManager() : nullptr;
}

bool IsOwnBarWindow(TxpBarManager* manager, gui::HWND hwnd) {
  TCustomdxBarControl* bar = BarControlOfHandle(hwnd);
  return bar && bar->BarManager() == manager;
}

gui::LRESULT CallWndProcHook(int code, gui::WPARAM wParam, gui::LPARAM lParam) {
  if (code == gui::HC_ACTION && lParam) {
    const auto* cwp = reinterpret_cast<const gui::TCwpStruct*>(lParam);
    if (auto* form = dynamic_cast<gui::TCustomForm*>(gui::FindControl(cwp->hwnd))) {
      if (TxpBarManager* manager = TxpBarManager::BarManagerByForm(form)) {
        gui::TMessage msg{cwp->message, cwp->wParam, cwp->lParam, 0};
        manager->HandleFormMessage(msg);
      }
    } else {
      TCustomdxBarControl* bar = nullptr;
      if (TxpBarManager* manager = ManagerOfBarWindow(cwp->hwnd, bar)) {
        if (cwp->message == gui::WM_ACTIVATE && gui::LOWORD(cwp->wParam) == 0) {
          const auto other = reinterpret_cast<gui::HWND>(cwp->lParam);
          const bool ownForm = manager->MainForm()->HandleAllocated() && other == manager->MainForm()->Handle();
          if (!ownForm && !IsOwnBarWindow(manager, other)) manager->ShowFloatingBars(false, other);
        }
      }
    }
  }
  return gui::CallNextHookEx(gCallWndProcHook, code, wParam, lParam);
}

}  // namespace

bool BarHooksInstalled() { return gKeyboardHook && gMouseHook && gCallWndProcHook; }

void detail::InstallBarHooks() {
  if (BarHooksInstalled()) return;
  gKeyboardHook = gui::SetWindowsHookEx(gui::WH_KEYBOARD, KeyboardHook);
  gMouseHook = gui::SetWindowsHookEx(gui::WH_MOUSE, MouseHook);
  gCallWndProcHook = gui::SetWindowsHookEx(gui::WH_CALLWNDPROC, CallWndProcHook);
}

void detail::RemoveBarHooks() {
  for (gui::HHOOK* hook : {&gKeyboardHook, &gMouseHook, &gCallWndProcHook}) {
    if (*hook) gui::UnhookWindowsHookEx(*hook);
    *hook = nullptr;
  }
  gSwallowedKey = 0;
}

}  // namespace xpbars
