// Taskbar windows.
#include "gui/docform/taskbarform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "platform/SafeCall.h"
#include "gui/InstanceReceiver.h"
#include "platform/gui/OwnFrame.h"

namespace {

using namespace gui;

// Late-bound names are looked up on the window's own class alone (it declares no interfaces).
const TClassDescriptor kNoMainFormDescriptor{"TNoMainForm", nullptr, nullptr, 0};

// Living TTaskBarForm instances. The step from 0 to 1 makes gMainWindowHook, the step back to 0
// frees it.
int gTaskBarFormCount = 0;
std::unique_ptr<TMyMainWindowHook> gMainWindowHook;
// Above zero while Restack runs. IsBlocked then answers false, so WndProc does not add
// SWP_NOZORDER to the very moves Restack makes.
int gRestacking = 0;

// The window-procedure hook: registered forms in registration order, and the thread's hook while
// any is registered.
std::vector<TTaskBarForm*> gHookedForms;
HHOOK gCallWndProcHook = nullptr;
// The record being delivered: a kHookedMessage whose WParam is not it came from elsewhere and is
// ignored.
const TCwpStruct* gDelivering = nullptr;

// The first form installs the hook, later ones only join the list. The callback captures nothing,
// as a plain hook procedure must, and so works through the globals above.
void RegisterForHook(TTaskBarForm* form) {
  gHookedForms.push_back(form);
  if (gCallWndProcHook) return;
  gCallWndProcHook = SetWindowsHookEx(WH_CALLWNDPROC, [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (code == HC_ACTION && lParam) {
      auto* hooked = reinterpret_cast<TCwpStruct*>(lParam);
      // A copy: a form may unregister (or be freed) while it is told.
      const std::vector<TTaskBarForm*> forms = gHookedForms;
      for (TTaskBarForm* form : forms) {
        // The copy may still hold a form that an earlier one unregistered. Its pointer is only
        // compared here and not used unless the live list has it.
        if (std::find(gHookedForms.begin(), gHookedForms.end(), form) == gHookedForms.end()) continue;
        if (!form->HandleAllocated() || form->Handle() == hooked->hwnd) continue;
        TMessage msg;
        msg.Msg = kHookedMessage;
        msg.WParam = reinterpret_cast<WPARAM>(hooked);
        // WindowProc may send messages of its own, which enter this hook again. Saving and
        // restoring the outer record lets the remaining forms of the outer delivery still match
        // gDelivering.
        const TCwpStruct* outer = std::exchange(gDelivering, hooked);
        form->WindowProc(msg);
        gDelivering = outer;
        if (msg.Result != 0) break;
      }
    }
    // The chain goes on whatever the forms answered; their Result only stops the loop over the
    // forms.
    return CallNextHookEx(gCallWndProcHook, code, wParam, lParam);
  });
}

void UnregisterForHook(TTaskBarForm* form) {
  std::erase(gHookedForms, form);
  // With the last form the hook goes too. The handle is cleared so that the next registration
  // installs a new one.
  if (gHookedForms.empty() && gCallWndProcHook) {
    UnhookWindowsHookEx(gCallWndProcHook);
    gCallWndProcHook = nullptr;
  }
}

// The application window loses its taskbar entry: a tool window that is never an app window.
void HideApplicationButton() {
  if (!Application) return;
  Application->Initialize();
  HWND app = Application->Handle();
  if (!app) return;
  const bool visible = IsWindowVisible(app) != 0;
  // The window is hidden while its style changes, because the taskbar takes notice of these styles
  // when a window is shown. SW_SHOWNA brings it back without activating it.
  if (visible) ShowWindow(app, SW_HIDE);
  SetWindowLong(app, GWL_EXSTYLE,
                static_cast<LONG>((static_cast<DWORD>(GetWindowLong(app, GWL_EXSTYLE)) & ~WS_EX_APPWINDOW) |
                                  WS_EX_TOOLWINDOW));
  if (visible) ShowWindow(app, SW_SHOWNA);
}

bool IsTopmost(HWND window) { return (static_cast<DWORD>(GetWindowLong(window, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0; }

bool IsMouseButtonPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == 0x020B;  // WM_XBUTTONDOWN
}

}  // namespace

// ---- TNoMainForm -----------------------------------------------------------------------------------

TNoMainForm::TNoMainForm(TComponent* owner) : TForm(owner) {}

// Both ids give the same IDispatch pointer, and no reference is added because AddRef and Release
// do not count here. An unknown id clears the result.
HRESULT TNoMainForm::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IInterface::IID || iid == IDispatch::IID) {
    *obj = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

// No type information is offered, so callers have to bind by name through GetIDsOfNames.
HRESULT TNoMainForm::GetTypeInfoCount(uint32_t* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT TNoMainForm::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TNoMainForm::GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID,
                                   DISPID* dispIds) {
  return SafeCall([&] { return SDKGetIDsOfNames(kNoMainFormDescriptor, names, nameCount, dispIds); });
}

HRESULT TNoMainForm::Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params, Variant* result,
                            EXCEPINFO* excepInfo, uint32_t* argErr) {
  return SafeCall([&] {
    return SDKInvoke(static_cast<IDispatch*>(this), &kNoMainFormDescriptor, dispId, flags, params, result,
                     excepInfo, argErr);
  });
}

void TNoMainForm::Dispatch(TMessage& msg) {
  TForm::Dispatch(msg);
  // The framework has handled the activation by now. Only the low word tells active from inactive;
  // the high word of WParam carries the minimised state.
  if (msg.Msg == WM_ACTIVATE && LOWORD(msg.WParam) != WA_INACTIVE && Application &&
      Application->MainForm() != this)
    Application->SetMainForm(this);
}

void TNoMainForm::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  // The action is read after the base call, which may have changed it; caNone means that the
  // window stays. A form that is not the main form has no role to hand on.
  if (action == TCloseAction::caNone || !Application || Application->MainForm() != this || !Screen) return;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    auto* other = dynamic_cast<TNoMainForm*>(Screen->Forms(i));
    // There is no break: with A closing and B and C visible, B becomes the main form and then C,
    // which keeps the role. With no other visible form the role stays here.
    if (other && other != this && other->Visible()) Application->SetMainForm(other);
  }
}

// ---- TTaskBarForm ----------------------------------------------------------------------------------

TTaskBarForm::TTaskBarForm(TComponent* owner) : TNoMainForm(owner) {
  HideApplicationButton();
  if (++gTaskBarFormCount == 1) gMainWindowHook = std::make_unique<TMyMainWindowHook>();
  RegisterForHook(this);
}

TTaskBarForm::~TTaskBarForm() {
  // Comes first, so that the hook no longer delivers to a form being destroyed.
  UnregisterForHook(this);
  if (--gTaskBarFormCount == 0) gMainWindowHook.reset();
}

void TTaskBarForm::CreateParams(TCreateParams& params) {
  TNoMainForm::CreateParams(params);
  params.ExStyle |= WS_EX_APPWINDOW;
  // Set after the base has filled the parameters. A window without owner is neither kept above
  // another window nor minimised along with it.
  params.WndParent = nullptr;
}

bool TTaskBarForm::IsBlocked() {
  if (gRestacking > 0) return false;
  return IsModalFormShowing() || (HandleAllocated() && !IsWindowEnabled(Handle())) || !Enabled();
}

// The three private messages end here and never reach the base. Everything else does, also while
// the form is blocked, though a position change then loses its z-order part.
void TTaskBarForm::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case kRestackMessage:
      Restack();
      return;
    case kTaskbarTabMessage:
      if (HandleAllocated()) {
        GetTaskBarList().AddTab(Handle());
        GetTaskBarList().ActivateTab(Handle());
      }
      return;
    case kHookedMessage:
      if (msg.WParam && reinterpret_cast<const TCwpStruct*>(msg.WParam) == gDelivering)
        HandleHookedMessage(*gDelivering);
      return;
    default:
      break;
  }
  if (IsBlocked()) {
    const bool activating = (msg.Msg == WM_ACTIVATE || msg.Msg == WM_ACTIVATEAPP) && msg.WParam != 0;
    // A disabled window gets no mouse messages, but the system still sends WM_SETCURSOR, whose
    // high word of LParam names the mouse message. That is how a click on a blocked window is
    // seen.
    const bool pressed = msg.Msg == WM_SETCURSOR && IsMouseButtonPress(HIWORD(static_cast<uintptr_t>(msg.LParam)));
    // Posted instead of called, so that the stacking changes after the current message has been
    // dealt with.
    if ((activating || pressed) && HandleAllocated()) PostMessage(Handle(), kRestackMessage, 0, 0);
    // The flags can still be changed at this point, before the system applies the move. A blocked
    // window thus stays at its place in the z-order.
    if (msg.Msg == WM_WINDOWPOSCHANGING && msg.LParam)
      reinterpret_cast<TWindowPos*>(msg.LParam)->flags |= SWP_NOZORDER;
  }
  TNoMainForm::WndProc(msg);
}

// Raises the top visible, enabled window, under a modal dialog normally the dialog itself, and
// lines up the windows below it in their present order. With disabled D above dialog M above E,
// the list is M, E and the result M, E, D.
void TTaskBarForm::Restack() {
  ++gRestacking;
  try {
    HWND first = nullptr;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
      if (IsWindowVisible(w) && IsWindowEnabled(w)) {
        first = w;
        break;
      }
    if (first) {
      std::vector<HWND> stack;
      // Topmost windows are left out, as they have their own band above the ordinary ones. The
      // list is complete before anything moves, because moving windows would upset the walk.
      for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w) && !IsTopmost(w)) stack.push_back(w);
      if (!stack.empty()) {
        // This call lacks SWP_NOACTIVATE and so activates the window. The later calls have it,
        // which leaves the activation with the first window.
        SetWindowPos(stack[0], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
        for (size_t i = 1; i < stack.size(); ++i)
          SetWindowPos(stack[i], stack[i - 1], 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
      }
      if (HandleAllocated()) PostMessage(Handle(), kTaskbarTabMessage, 0, 0);
    }
  } catch (...) {
    // A count left raised would make IsBlocked answer false for every form from then on.
    --gRestacking;
    throw;
  }
  --gRestacking;
}

// While this form is blocked, a top-level window being shown or hidden gets WS_EX_CONTROLPARENT.
// Result is not touched, so the other forms are told too; they find the style already set and
// return.
void TTaskBarForm::HandleHookedMessage(const TCwpStruct& hooked) {
  if (hooked.message != WM_SHOWWINDOW || !IsBlocked() || !IsWindow(hooked.hwnd)) return;
  const DWORD style = static_cast<DWORD>(GetWindowLong(hooked.hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLong(hooked.hwnd, GWL_EXSTYLE));
  if ((style & WS_CHILD) || (exStyle & WS_EX_CONTROLPARENT)) return;
  SetWindowLong(hooked.hwnd, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_CONTROLPARENT));
}

// ---- TMyMainWindowHook -----------------------------------------------------------------------------

TMyMainWindowHook::TMyMainWindowHook() {
  // The object is also the key for UnhookMainWindow. The callback holds this pointer, so the
  // destructor has to remove it.
  if (Application) Application->HookMainWindow([this](TMessage& msg) { return HookMainWindow(msg); }, this);
}

TMyMainWindowHook::~TMyMainWindowHook() {
  if (Application) Application->UnhookMainWindow(this);
}

bool TMyMainWindowHook::HookMainWindow(TMessage& msg) {
  // The system uses the low four bits of the command itself, so 0xF022 masked with 0xFFF0 is still
  // SC_MINIMIZE, 0xF020.
  if (msg.Msg != WM_SYSCOMMAND || (msg.WParam & 0xFFF0) != SC_MINIMIZE) return false;
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (main && main->HandleAllocated()) {
    bool minimise = IsWindowEnabled(main->Handle()) != 0;
    // A disabled main form usually means an open modal dialog. The topmost visible, enabled window
    // outside the application window's class then decides: only if it is a TTaskBarForm does the
    // main form minimise.
    if (!minimise) {
      const std::string appClass = GetClassNameString(Application->Handle());
      for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w) || !IsWindowEnabled(w) || GetClassNameString(w) == appClass) continue;
        for (int i = 0; Screen && i < Screen->FormCount(); ++i)
          if (Screen->Forms(i)->HandleAllocated() && Screen->Forms(i)->Handle() == w)
            minimise = dynamic_cast<TTaskBarForm*>(Screen->Forms(i)) != nullptr;
        break;
      }
    }
    if (minimise) {
      // The main form is told of the deactivation before it minimises. With WParam 0 this does not
      // count as activating in WndProc, so no re-stacking is posted.
      SendMessage(main->Handle(), WM_ACTIVATEAPP, 0, 0);
      SendMessage(main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
  }
  if (Application) GetTaskBarList().DeleteTab(Application->Handle());
  msg.Result = 0;
  return true;
}

// ---- Taskbar list ----------------------------------------------------------------------------------

ITaskbarList& GetTaskBarList() {
  static TFakeTaskBarList list;
  return list;
}

// ---- Tiling ----------------------------------------------------------------------------------------

std::vector<int> TileGroupSizes(int n) {
  if (n <= 0) return {};
  if (n <= 3) return std::vector<int>(static_cast<size_t>(n), 1);
  const int r = static_cast<int>(std::trunc(std::sqrt(static_cast<double>(n))));
  // For n = 11, r is 3 and each group starts with 3; the 2 left over go to the last groups, giving
  // 3, 4, 4.
  std::vector<int> groups(static_cast<size_t>(r), n / r);
  const int extra = n - r * (n / r);
  for (int i = r - extra; i < r; ++i) ++groups[static_cast<size_t>(i)];
  return groups;
}

std::vector<TRect> TileRects(const TRect& workArea, int n, bool horizontally) {
  std::vector<TRect> rects;
  const std::vector<int> groups = TileGroupSizes(n);
  if (groups.empty()) return rects;
  const int count = static_cast<int>(groups.size());
  // Integer division, so a few pixels may stay free at the far edge. Five windows in rows on 1000
  // by 700 make groups of 2 and 3: both rows are 350 high, with widths of 500 and 333.
  const int across = (horizontally ? workArea.Height() : workArea.Width()) / count;
  for (int g = 0; g < count; ++g) {
    const int inGroup = groups[static_cast<size_t>(g)];
    const int along = (horizontally ? workArea.Width() : workArea.Height()) / inGroup;
    for (int i = 0; i < inGroup; ++i) {
      if (horizontally) {
        const int left = workArea.Left + i * along, top = workArea.Top + g * across;
        rects.push_back(TRect{left, top, left + along, top + across});
      } else {
        const int left = workArea.Left + g * across, top = workArea.Top + i * along;
        rects.push_back(TRect{left, top, left + across, top + along});
      }
    }
  }
  return rects;
}

void TileTopLevelWindows(bool horizontally, const std::vector<TCustomForm*>& windows) {
  if (windows.empty() || !Screen) return;
  // A first window without a handle passes nil; without a monitor the screen's own work area is
  // used.
  TMonitor* monitor = Screen->MonitorFromWindow(windows[0]->HandleAllocated() ? windows[0]->Handle() : nullptr);
  const TRect area = monitor ? monitor->WorkareaRect : Screen->WorkAreaRect();
  const std::vector<TRect> rects = TileRects(area, static_cast<int>(windows.size()), horizontally);
  for (size_t i = 0; i < windows.size() && i < rects.size(); ++i) windows[i]->SetBoundsRect(rects[i]);
}

void TileDocumentWindows(bool horizontally) {
  if (!Screen) return;
  std::vector<TCustomForm*> windows;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    auto* form = dynamic_cast<TTaskBarForm*>(Screen->Forms(i));
    if (!form || !form->Visible()) continue;
    if (form->HandleAllocated() && IsZoomed(form->Handle())) {
      // Read before the restore, which would bring back the older normal bounds. The window thus
      // leaves the maximised state without jumping to its former place first.
      const TRect bounds = form->BoundsRect();
      SendMessage(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
      form->SetBoundsRect(bounds);
    }
    form->WindowState = TWindowState::wsNormal;
    windows.push_back(form);
  }
  if (windows.empty()) return;
  TileTopLevelWindows(horizontally, windows);
  for (TCustomForm* window : windows) {
    if (window->HandleAllocated())
      SetWindowPos(window->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (Application) Application->ProcessMessages();
  }
}
