// The module's three thread hooks, which stand for the application-wide message filter: the
// keyboard hook, the mouse hook and the sent-message hook that routes a form's messages to its
// manager. Installed with the first manager and removed with the last.
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarRoutines.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPItemControls.h"
#include "platform/gui/EditMessages.h"

#include <deque>
#include <utility>
#include <vector>

namespace xpbars {
namespace {

constexpr gui::WPARAM kImeProcessKey = 229;

gui::HHOOK gKeyboardHook = nullptr;
gui::HHOOK gMouseHook = nullptr;
gui::HHOOK gCallWndProcHook = nullptr;
// A key-down the hook swallowed: its key-up is swallowed too.
gui::WPARAM gSwallowedKey = 0;

bool KeyIsUp(gui::LPARAM keyData) { return (static_cast<uint32_t>(keyData) & 0x80000000u) != 0; }

constexpr gui::UINT kContextMenu = 0x007B;
bool gInMouseHook = false;
// Keys the hook posted to the active bar window: the queue shows them to the hook again when they
// are taken, and those pass.
std::deque<std::pair<gui::WPARAM, gui::LPARAM>> gPostedKeys;

bool IsOwnPostedKey(gui::WPARAM key, gui::LPARAM keyData) {
  for (auto it = gPostedKeys.begin(); it != gPostedKeys.end(); ++it)
    if (it->first == key && it->second == keyData) {
      gPostedKeys.erase(it);
      return true;
    }
  return false;
}

bool AnyManagerCustomizing() { return BarManagerList().GetCustomizingBarManager() != nullptr; }

// Alt went down with no other key: released alone it focuses the main menu bar.
bool gAltAlone = false;

bool KeyIsRepeat(gui::LPARAM keyData) { return (static_cast<uint32_t>(keyData) & 0x40000000u) != 0; }
bool KeyHeld(int vk) { return gui::GetKeyState(vk) < 0; }

// No key other than the Alt keys (mouse buttons included) is down.
bool OnlyAltKeysDown() {
  for (int vk = 1; vk < 255; ++vk) {
    if (vk == gui::VK_MENU || vk == gui::VK_LMENU || vk == gui::VK_RMENU) continue;
    if (KeyHeld(vk)) return false;
  }
  return true;
}

// The manager of the active form, when it is neither customising nor in menu mode.
TxpBarManager* IdleManagerOfActiveForm() {
  gui::TCustomForm* form = FormOfHandle(gui::GetActiveWindow());
  if (!form && gui::Screen) form = gui::Screen->ActiveForm();
  TxpBarManager* m = TxpBarManager::BarManagerByForm(form);
  if (!m || m->GetIsCustomizing() || m->FocusedBarControl()) return nullptr;
  return m;
}

// Alt+key over the main menu bar, then the visible other bars in collection order. Answers
// whether a link took the key.
bool AccessKeyOverBars(TxpBarManager* m, gui::WORD key) {
  const gui::TShiftState shift = CurrentShiftState();
  std::vector<TxpBar*> bars;
  if (TxpBar* main = m->MainMenuBar(); main && main->Visible()) bars.push_back(main);
  for (int i = 0; i < m->Bars()->Count(); ++i) {
    TxpBar* bar = m->Bars()->GetItem(i);
    if (bar != m->MainMenuBar() && bar->Visible()) bars.push_back(bar);
  }
  for (TxpBar* bar : bars) {
    auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
    if (!window || !window->HandleAllocated()) continue;
    TdxBarItemLinks* links = bar->ItemLinks();
    TdxBarItemLink* found = links->FindItemWithAccel(key, shift, nullptr);
    if (!found || !found->Item() || !found->Item()->Enabled() || !found->Control()) continue;
    int sharing = 0;
    for (int i = 0; i < links->VisibleItemCount(); ++i) {
      TdxBarItemLink* link = links->GetVisibleItem(i);
      if (link->Item() && link->Item()->AccessKeyAllowed(link) && CaptionHasAccessKey(link->GetCaption(), key, shift))
        ++sharing;
    }
    TdxBarItemControl* control = found->Control();
    if (sharing > 1 || !control->ClosesMenusOnClick()) window->BarGetFocus(control);
    if (sharing <= 1 && IsLiveBarControl(window) && found->Control() == control) control->Execute();
    return true;
  }
  return false;
}

// The main-menu keys of the active form. Answers 1 to swallow the key, 0 to let it pass.
int MainMenuKeys(gui::WPARAM key, gui::LPARAM keyData) {
  if (gui::GetCapture()) return 0;
  TxpBarManager* m = IdleManagerOfActiveForm();
  if (!m) return 0;
  if (KeyIsUp(keyData)) {
    const bool altAlone = key == static_cast<gui::WPARAM>(gui::VK_MENU) && gAltAlone && OnlyAltKeysDown();
    const bool f10 = key == static_cast<gui::WPARAM>(gui::VK_F10) && m->UseF10ForMenu() && !KeyHeld(gui::VK_SHIFT) &&
                     !KeyHeld(gui::VK_CONTROL) && !KeyHeld(gui::VK_MENU);
    gAltAlone = false;
    auto* main = dynamic_cast<TdxBarControl*>(m->GetMainMenuControl());
    if (main && main->HandleAllocated() && (altAlone || f10)) {
      main->BarGetFocus(nullptr);
      return 1;
    }
    return 0;
  }
  if (KeyIsRepeat(keyData)) return 0;
  if (key == static_cast<gui::WPARAM>(gui::VK_MENU)) {
    gAltAlone = true;
    return 0;
  }
  gAltAlone = false;
  if (!KeyHeld(gui::VK_MENU)) return 0;
  if (!AccessKeyOverBars(m, static_cast<gui::WORD>(key))) return 0;
  gSwallowedKey = key;
  return 1;
}

// Keys in menu mode go to the active bar window (posted), unless the window lets them pass or its
// selected control is a focused editor. Answers 1 to swallow, 0 to let the key go to its window
// without the next hook, -1 to go on.
int RouteKeyToActiveBar(gui::WPARAM key, gui::LPARAM keyData) {
  TCustomdxBarControl* active = ActiveBarControl();
  if (!active || !active->HandleAllocated()) return -1;
  if (AnyManagerCustomizing()) {
    if (key == static_cast<gui::WPARAM>(gui::VK_ESCAPE) && gui::GetCapture() == active->Handle()) {
      gui::ReleaseCapture();
      return 1;
    }
    return -1;
  }
  auto* editor = dynamic_cast<TdxBarWinControl*>(active->SelectedControl());
  if (editor && editor->Focused()) return -1;
  if (active->LetKeyPass()) return 0;
  if (gui::HWND focus = gui::GetFocus()) {
    gui::TMsg pending;
    while (gui::PeekMessage(pending, focus, kContextMenu, kContextMenu, gui::PM_REMOVE)) {
    }
  }
  const bool up = KeyIsUp(keyData);
  if (gPostedKeys.size() > 64) gPostedKeys.pop_front();
  gPostedKeys.emplace_back(key, keyData);
  gui::PostMessage(active->Handle(), up ? gui::WM_KEYUP : gui::WM_KEYDOWN, key, keyData);
  gSwallowedKey = up ? 0 : key;
  return 1;
}

// Whether the window is a window of the active chain or lies in one.
bool InsideChain(gui::HWND hwnd) {
  for (TCustomdxBarControl* b = ActiveBarControl(); b; b = b->ParentBar()) {
    if (!b->HandleAllocated()) continue;
    if (IsAncestorWindow(b->Handle(), hwnd)) return true;
    if (b->OwnsWindow(hwnd)) return true;
  }
  return false;
}

// Whether the screen point lies on an item control of the bar window under it.
bool OverItemControl(gui::HWND hwnd, gui::TPoint screen) {
  TCustomdxBarControl* bar = BarControlOfHandle(hwnd);
  return bar && bar->ItemAtPos(bar->ScreenToClient(screen)) != nullptr;
}

gui::LRESULT MenuModeMouse(gui::WPARAM msg, const gui::TMouseHookStruct* mh) {
  const bool rightOrMiddleUp = msg == gui::WM_RBUTTONUP || msg == gui::WM_MBUTTONUP || msg == gui::WM_NCRBUTTONUP ||
                               msg == gui::WM_NCMBUTTONUP;
  if (rightOrMiddleUp && !InsideChain(mh->hwnd) && !OverItemControl(mh->hwnd, mh->pt)) return 1;
  const bool down = msg == gui::WM_LBUTTONDOWN || msg == gui::WM_RBUTTONDOWN || msg == gui::WM_MBUTTONDOWN ||
                    msg == gui::WM_LBUTTONDBLCLK || msg == gui::WM_RBUTTONDBLCLK || msg == gui::WM_MBUTTONDBLCLK ||
                    msg == gui::WM_NCLBUTTONDOWN || msg == gui::WM_NCRBUTTONDOWN || msg == gui::WM_NCMBUTTONDOWN ||
                    msg == gui::WM_NCLBUTTONDBLCLK || msg == gui::WM_NCRBUTTONDBLCLK || msg == gui::WM_NCMBUTTONDBLCLK;
  TCustomdxBarControl* active = ActiveBarControl();
  const bool leftUp = msg == gui::WM_LBUTTONUP && !OverItemControl(mh->hwnd, mh->pt) && !AnyManagerCustomizing() &&
                      (active->IsToolbar() || active->ParentBar());
  if (down || leftUp) {
    for (int guard = 0; guard < 64; ++guard) {
      TCustomdxBarControl* a = ActiveBarControl();
      if (!a || InsideChain(mh->hwnd)) break;
      a->HideAll();
    }
  }
  if (mh->hwnd && !gui::IsWindowVisible(mh->hwnd)) return 1;
  return 0;
}

gui::LRESULT KeyboardHook(int code, gui::WPARAM key, gui::LPARAM keyData) {
  if (code == gui::HC_ACTION && IsOwnPostedKey(key, keyData)) return gui::CallNextHookEx(gKeyboardHook, code, key, keyData);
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
    // Alt ends a quick customising run.
    if (key == static_cast<gui::WPARAM>(gui::VK_MENU) && !KeyIsUp(keyData))
      if (TxpBarManager* m = BarManagerList().GetCustomizingBarManager(); m && m->InQuickCustomize()) {
        m->Customizing(false, true);
        gSwallowedKey = key;
        return 1;
      }
    const int routed = RouteKeyToActiveBar(key, keyData);
    if (routed == 1) return 1;
    if (routed == 0) return 0;
    if (MainMenuKeys(key, keyData) == 1) return 1;
  }
  return gui::CallNextHookEx(gKeyboardHook, code, key, keyData);
}

// While the Customize dialog is open and active, input over a bar window of the form it disabled
// goes to that bar window as client input, so the bars stay editable. True when it went there.
bool ForwardToBarUnderDialog(gui::WPARAM msg, const gui::TMouseHookStruct* mh) {
  if (mh->wHitTestCode != static_cast<gui::UINT>(gui::HTERROR)) return false;
  TxpBarManager* m = BarManagerList().GetCustomizingBarManager();
  gui::TCustomForm* dialog = GetCustomizingForm();
  if (!m || !dialog || !dialog->HandleAllocated() || gui::GetActiveWindow() != dialog->Handle()) return false;
  if (!m->MainForm()->HandleAllocated() || mh->hwnd != gui::GetAncestorRoot(m->MainForm()->Handle())) return false;
  TCustomdxBarControl* bar = BarControlOfHandle(DeepestVisibleWindowAt(mh->pt));
  if (!bar || bar->BarManager() != m || !bar->HandleAllocated()) return false;
  const gui::HWND h = bar->Handle();
  const gui::LPARAM screen = gui::MAKELPARAM(mh->pt.X, mh->pt.Y);
  const auto hit = gui::SendMessage(h, gui::WM_NCHITTEST, 0, screen);
  gui::SendMessage(h, gui::WM_SETCURSOR, reinterpret_cast<gui::WPARAM>(h),
                   gui::MAKELPARAM(static_cast<int>(hit), static_cast<int>(msg)));
  auto client = static_cast<gui::UINT>(msg);
  if (client >= gui::WM_NCMOUSEMOVE && client <= gui::WM_NCMBUTTONDBLCLK) client = client - gui::WM_NCMOUSEMOVE + gui::WM_MOUSEMOVE;
  gui::WPARAM flags = 0;
  if (KeyHeld(gui::VK_CONTROL)) flags |= gui::MK_CONTROL;
  if (KeyHeld(gui::VK_SHIFT)) flags |= gui::MK_SHIFT;
  if (PrimaryButtonDown()) flags |= gui::MK_LBUTTON;
  if (SecondaryButtonDown()) flags |= gui::MK_RBUTTON;
  if (KeyHeld(gui::VK_MBUTTON)) flags |= gui::MK_MBUTTON;
  // The button the message reports is down or up whatever the key state says yet.
  const struct {
    gui::UINT Down, DoubleClick, Up;
    gui::WPARAM Flag;
  } buttons[] = {{gui::WM_LBUTTONDOWN, gui::WM_LBUTTONDBLCLK, gui::WM_LBUTTONUP, gui::MK_LBUTTON},
                 {gui::WM_RBUTTONDOWN, gui::WM_RBUTTONDBLCLK, gui::WM_RBUTTONUP, gui::MK_RBUTTON},
                 {gui::WM_MBUTTONDOWN, gui::WM_MBUTTONDBLCLK, gui::WM_MBUTTONUP, gui::MK_MBUTTON}};
  for (const auto& b : buttons) {
    if (client == b.Down || client == b.DoubleClick) flags |= b.Flag;
    if (client == b.Up) flags &= ~b.Flag;
  }
  const gui::TPoint p = bar->ScreenToClient(mh->pt);
  gui::SendMessage(h, client, flags, gui::MAKELPARAM(p.X, p.Y));
  if (client != gui::WM_MOUSEMOVE && dialog->HandleAllocated()) gui::SetForegroundWindow(dialog->Handle());
  return true;
}

gui::LRESULT MouseHook(int code, gui::WPARAM msg, gui::LPARAM data) {
  if (msg == gui::WM_LBUTTONUP || msg == gui::WM_RBUTTONUP || msg == gui::WM_MBUTTONUP || msg == gui::WM_NCLBUTTONUP ||
      msg == gui::WM_NCRBUTTONUP || msg == gui::WM_NCMBUTTONUP)
    gAltAlone = false;
  if (code == gui::HC_ACTION && data && ForwardToBarUnderDialog(msg, reinterpret_cast<const gui::TMouseHookStruct*>(data)))
    return 1;
  if (code == gui::HC_ACTION && data && ActiveBarControl() && !gInMouseHook) {
    gInMouseHook = true;
    const gui::LRESULT swallow = MenuModeMouse(msg, reinterpret_cast<const gui::TMouseHookStruct*>(data));
    gInMouseHook = false;
    if (swallow) return 1;
  }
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
  gAltAlone = false;
  gPostedKeys.clear();
}

}  // namespace xpbars
