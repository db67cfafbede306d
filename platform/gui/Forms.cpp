// Forms, the screen, and the application with its message loop.
#include "platform/gui/Forms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include "platform/DynamicLibrary.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/gui/GuiPrivate.h"
#include "platform/gui/Hints.h"
#include "platform/gui/OwnFrame.h"

namespace gui {

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

// ---- TApplication ----

TApplication::TApplication(TComponent* owner) : TComponent(owner) { detail::InstallMessageWindows(); }
TApplication::~TApplication() {
  if (FHandle) DestroyWindow(FHandle);
}

// Runs its work once, however often it is called. Code that needs FHandle, such as
// TCustomForm::Release, calls it first.
void TApplication::Initialize() {
  if (FInitialized) return;
  if (detail::StartToolkit()) FWithoutDisplay = true;
  InstallApplicationHints();  // the application's hints watch the mouse from now on
  detail::InstallAutomaticDrag();
  detail::InstallMouseTracking();  // CM_MOUSEENTER and CM_MOUSELEAVE follow the pointer
  // The runtime's view of the display and the keys comes from the layer from now on.
  SetScreenStateSource([] {
    // Builds a fresh snapshot at each request, so monitor changes show up. ActiveWindow is filled
    // only when the active form has a window and is visible.
    TScreenState state;
    for (int i = 0; i < GetMonitorCount(); ++i) {
      TMonitorDescription info;
      GetMonitorInfo(GetMonitorByIndex(i), info);
      state.Monitors.push_back({info.rcMonitor, info.rcWork, info.primary});
    }
    state.PixelsPerInch = detail::ScreenPixelsPerInch();
    if (TCustomForm* active = Screen->ActiveForm(); active && active->HandleAllocated() && active->Visible()) {
      TRect r;
      GetWindowRect(active->Handle(), r);
      state.ActiveWindow = r;
    }
    return state;
  });
  // GetKeyState sets the sign bit while a key is down, hence the test for a negative value.
  SetKeyStateSource([](int key) { return GetKeyState(key) < 0; });
  FHandle = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) { return WndProc(h, m, w, l); });
  detail::SetMessagePreprocessor([this](TMsg& msg) { return PreprocessMessage(msg); });
  FInitialized = true;
}

LRESULT TApplication::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  // The hook added last is asked first, and one that returns true ends the message with its own
  // result. The hook is copied before the call, so it can unhook itself while it runs.
  for (std::size_t i = FHooks.size(); i-- > 0;) {
    TWindowHook hook = FHooks[i].second;
    if (hook(m)) return m.Result;
  }
  if (msg == CM_RELEASE) {
    // A form's Release: freed here, outside its own message handling.
    auto* form = reinterpret_cast<TCustomForm*>(wParam);
    // The pointer is only compared until it is found in the screen's list, so a form destroyed
    // before its message arrives is not deleted again.
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i) == form) {
        delete form;
        break;
      }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void TApplication::HookMainWindow(TWindowHook hook, const void* id) { FHooks.emplace_back(id, std::move(hook)); }
void TApplication::UnhookMainWindow(const void* id) {
  std::erase_if(FHooks, [&](const auto& h) { return h.first == id; });
}

// False means the queue was empty. A quit counts as a processed message: FTerminated ends Run,
// while FQuitMet tells HandleModalMessage that the quit was taken from the queue during its turn.
bool TApplication::ProcessMessage(TMsg& msg) {
  if (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    ExitCode = static_cast<int>(msg.wParam);
    FTerminated = true;
    FQuitMet = true;
    return true;
  }
  if (!PreprocessMessage(msg)) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return true;
}

void TApplication::SendHelpForFocus() {
  HWND focus = GetFocus();
  if (!focus) return;
  THelpInfo info;
  info.iCtrlId = GetWindowLong(focus, GWL_ID);
  info.hItemHandle = focus;
  GetCursorPos(info.MousePos);
  SendMessage(focus, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// Handles keys for windows that have no control, when they lie in the dialog named by
// FDialogHandle. Only Tab, Return and Escape going down qualify; they reach the form as
// CM_DIALOGKEY, and true means the form used the key.
bool TApplication::IsDialogHandleKey(TMsg& msg) {
  HWND h = msg.hwnd;
  if (!FDialogHandle || msg.message != WM_KEYDOWN || !(h == FDialogHandle || IsChild(FDialogHandle, h))) return false;
  LRESULT mask = 0;
  switch (msg.wParam) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_RETURN: case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
    default: return false;
  }
  // A window that claims the key in its WM_GETDLGCODE answer keeps it; a multi-line edit can keep
  // Return this way.
  if (SendMessage(h, WM_GETDLGCODE, msg.wParam, 0) & mask) return false;
  TWinControl* control = nullptr;
  // Climbs from the focused window to the nearest ancestor that belongs to a control, since the
  // window itself may have none.
  for (HWND p = h; p && !control; p = GetParent(p)) control = FindControl(p);
  TCustomForm* form = control ? GetParentForm(control) : nullptr;
  return form && form->Perform(CM_DIALOGKEY, msg.wParam, msg.lParam) != 0;
}

bool TApplication::DoApplicationIdle() {
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  // A handler may destroy event objects, its own among them: call only those still registered.
  const std::vector<TApplicationEvents*> events = FEvents;
  for (TApplicationEvents* e : events) {
    if (std::find(FEvents.begin(), FEvents.end(), e) == FEvents.end()) continue;
    if (e->OnIdle) e->OnIdle(e, done);
  }
  return done;
}

void TApplication::Idle(const TMsg&) {
  // Sleeps only when the idle handlers leave done true and no query reports work. Otherwise it
  // returns, and the message loop comes back for another idle pass.
  if (DoApplicationIdle() && !IdleWorkPending()) WaitMessage();
}

// Offers a key message to its control as CN_BASE plus the message number before normal dispatch. A
// nonzero answer consumes the key, so the window never gets the original message.
bool TApplication::IsKeyMsg(TMsg& msg) {
  switch (msg.message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR: break;
    default: return false;
  }
  HWND h = msg.hwnd;
  TWinControl* control = FindControl(h);
  // A child window without a control of its own is represented by its parent's control.
  if (!control && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) control = FindControl(GetParent(h));
  if (!control) return IsDialogHandleKey(msg);
  return control->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

// OnMessage comes first, and when it sets handled the control is not asked. True tells
// ProcessMessage not to dispatch the message.
bool TApplication::PreprocessMessage(TMsg& msg) {
  bool handled = false;
  if (OnMessage) OnMessage(msg, handled);
  handled = handled || IsKeyMsg(msg);
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
    // The key first, then the window help request for the focus (as the system's own handling of
    // F1 follows the key).
    if (!handled) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    SendHelpForFocus();
    // True even if nobody handled the key: it has been dispatched above, and false would make
    // ProcessMessage dispatch it a second time.
    return true;
  }
  return handled;
}

// Runs one turn of a modal loop; false tells the loop to end. A quit met during the turn is posted
// again with the same exit code, so each enclosing modal loop meets it in turn and the last copy
// is left for Run to remove.
bool TApplication::HandleModalMessage() {
  if (FModalLoopsEnding) return false;
  FQuitMet = false;
  HandleMessage();
  if (!FQuitMet) return true;
  PostQuitMessage(ExitCode);
  return false;
}

void TApplication::AddIdleWorkQuery(std::function<bool()> query, const void* id) {
  FIdleWorkQueries.emplace_back(id, std::move(query));
}
void TApplication::RemoveIdleWorkQuery(const void* id) {
  std::erase_if(FIdleWorkQueries, [&](const auto& q) { return q.first == id; });
}
bool TApplication::IdleWorkPending() const {
  return std::any_of(FIdleWorkQueries.begin(), FIdleWorkQueries.end(), [](const auto& q) { return q.second(); });
}

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) { Application->FEvents.push_back(this); }
TApplicationEvents::~TApplicationEvents() { std::erase(Application->FEvents, this); }

// Runs the call later from the message loop. The message carries only a number, and the function
// itself waits in the map under that number.
void PostCall(std::function<void()> call) {
  static std::map<uint64_t, std::function<void()>> calls;
  static uint64_t next = 1;
  static HWND window = AllocateHWnd([](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg != CM_POSTEDCALL) return DefWindowProc(h, msg, w, l);
    auto it = calls.find(static_cast<uint64_t>(w));
    if (it == calls.end()) return 0;
    // Taken out of the map before it runs, so the entry is gone even if the call throws, and the
    // call can itself use PostCall.
    std::function<void()> posted = std::move(it->second);
    calls.erase(it);
    // Exceptions are handled here so that none passes through the window procedure into the
    // dispatch code.
    try {
      posted();
    } catch (...) {
      Application->HandleException(nullptr);
    }
    return 0;
  });
  const uint64_t id = next++;
  calls.emplace(id, std::move(call));
  PostMessage(window, CM_POSTEDCALL, static_cast<WPARAM>(id), 0);
}

// One turn of the loop: a message if there is one, else idle work. Exceptions derived from
// std::exception are reported and the loop goes on; other types pass to the caller.
void TApplication::HandleMessage() {
  TMsg msg;
  try {
    if (!ProcessMessage(msg)) Idle(msg);
  } catch (const std::exception&) {
    HandleException(this);
  }
}

// Empties the queue without idling or waiting. A quit met here does not stop the draining; a
// surrounding modal loop learns of it through FQuitMet.
void TApplication::ProcessMessages() {
  TMsg msg;
  for (;;) {
    try {
      if (!ProcessMessage(msg)) return;
    } catch (const std::exception&) {
      HandleException(this);
    }
  }
}

void TApplication::Run() {
  if (FMainForm && !FMainForm->Visible()) FMainForm->Show();
  while (!FTerminated) {
    // No modal loop runs at this level: an end of the modal loops has reached every one of them.
    FModalLoopsEnding = false;
    HandleMessage();
  }
  // A loop inside that met the quit posted it again for this one: it ends here.
  TMsg msg;
  PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD);
}

void TApplication::Terminate() { PostQuitMessage(0); }

// The first form passed becomes the main form; later calls change nothing while one is set.
void TApplication::CreateForm(TCustomForm* form) {
  if (!FMainForm) FMainForm = form;
}

// Call it only from inside a catch block: the bare throw raises the current exception again to
// find its type, and without one the program terminates. Exceptions not derived from
// std::exception are dropped silently.
void TApplication::HandleException(::TObject*) {
  try {
    throw;
  } catch (const std::exception& e) {
    if (OnException) OnException(this, e);
    else ShowException(e);
  } catch (...) {
  }
}
void TApplication::ShowException(const std::exception& e) { std::fprintf(stderr, "%s\n", e.what()); }
std::string TApplication::ExeName() { return GetProgramFilePath(); }

// ---- TScreen ----

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}
TScreen::~TScreen() = default;

HCURSOR TScreen::SystemArrowCursor() {
  static const HCURSOR arrow = [] {
    // A 16 x 16 arrow as colour and mask bitmaps.
    std::vector<uint8_t> mask(32, 0xFF);
    // Each row has two bytes and a clear bit marks a visible pixel. Row 0 gives 0x7F (one pixel),
    // row 3 gives 0x0F (four) and row 7 gives 0x00 (eight); rows 8 to 11 stay eight wide. The
    // second byte stays 0xFF, so the right half is transparent.
    for (int row = 0; row < 12; ++row) mask[static_cast<std::size_t>(row) * 2] = static_cast<uint8_t>(0xFF >> (row < 8 ? row + 1 : 8));
    TIconInfo info;
    info.fIcon = 0;
    info.hbmMask = CreateBitmap(16, 16, 1, 1, mask.data());
    info.hbmColor = CreateBitmap(16, 16, 1, 32, nullptr);
    const HCURSOR cursor = CreateIconIndirect(info);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return cursor;
  }();
  return arrow;
}

// Index 0 falls back to the arrow until a cursor is set for it; an unknown index gives nil.
HCURSOR TScreen::Cursors(int index) {
  if (index == 0 && FCursorTable.find(0) == FCursorTable.end()) return SystemArrowCursor();
  const auto found = FCursorTable.find(index);
  return found == FCursorTable.end() ? nullptr : found->second;
}

void TScreen::SetCursors(int index, HCURSOR cursor) {
  // Index -1 can't be filled, so Cursors(-1) always answers nil. Setting nil at index 0 brings the
  // arrow back.
  if (index == -1) return;
  if (cursor == nullptr)
    FCursorTable.erase(index);
  else
    FCursorTable[index] = cursor;
}

// Existing TMonitor objects are refilled rather than replaced, so a pointer handed out earlier
// survives a refresh while its index exists. Going from three monitors to two destroys the third
// object.
void TScreen::UpdateMonitors() {
  const int n = GetMonitorCount();
  FMonitors.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (!FMonitors[static_cast<std::size_t>(i)]) FMonitors[static_cast<std::size_t>(i)] = std::make_unique<TMonitor>();
    TMonitor& m = *FMonitors[static_cast<std::size_t>(i)];
    TMonitorDescription info;
    m.MonitorNum = i;
    m.Handle = GetMonitorByIndex(i);
    GetMonitorInfo(m.Handle, info);
    m.BoundsRect = info.rcMonitor;
    m.WorkareaRect = info.rcWork;
    m.Primary = info.primary;
    m.PixelsPerInch = info.pixelsPerInch;
  }
}
int TScreen::Width() { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() { return GetSystemMetrics(SM_CYSCREEN); }
int TScreen::PixelsPerInch() { return detail::ScreenPixelsPerInch(); }
int TScreen::MonitorCount() { return GetMonitorCount(); }
TMonitor* TScreen::Monitors(int index) {
  UpdateMonitors();
  if (index < 0 || index >= static_cast<int>(FMonitors.size())) throw ::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FMonitors[static_cast<std::size_t>(index)].get();
}
TMonitor* TScreen::PrimaryMonitor() {
  UpdateMonitors();
  for (auto& m : FMonitors)
    if (m->Primary) return m.get();
  // If no monitor is marked primary the first one stands in; nil means there are no monitors.
  return FMonitors.empty() ? nullptr : FMonitors.front().get();
}
static DWORD Flags(TMonitorDefaultTo d) {
  return d == TMonitorDefaultTo::mdNull ? MONITOR_DEFAULTTONULL : d == TMonitorDefaultTo::mdPrimary ? MONITOR_DEFAULTTOPRIMARY : MONITOR_DEFAULTTONEAREST;
}
static TMonitor* ByHandle(std::vector<std::unique_ptr<TMonitor>>& list, HMONITOR h) {
  for (auto& m : list)
    if (m->Handle == h) return m.get();
  return nullptr;
}
TMonitor* TScreen::MonitorFromPoint(TPoint p, TMonitorDefaultTo d) {
  UpdateMonitors();
  // The gui:: prefix is needed because the member of the same name hides the free function. The
  // list is refreshed first so that the handle can be found in it.
  return ByHandle(FMonitors, gui::MonitorFromPoint(p, Flags(d)));
}
TMonitor* TScreen::MonitorFromRect(const TRect& r, TMonitorDefaultTo d) {
  UpdateMonitors();
  return ByHandle(FMonitors, gui::MonitorFromRect(r, Flags(d)));
}
TMonitor* TScreen::MonitorFromWindow(HWND hwnd, TMonitorDefaultTo d) {
  UpdateMonitors();
  return ByHandle(FMonitors, gui::MonitorFromWindow(hwnd, Flags(d)));
}
TRect TScreen::WorkAreaRect() {
  TMonitor* m = PrimaryMonitor();
  return m ? m->WorkareaRect : TRect{};
}
TRect TScreen::DesktopRect() {
  return Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN));
}
std::vector<std::string> TScreen::Fonts() {
  return detail::FontFamilies();
}
bool TScreen::IsScalableFontFamily(const std::string& family) { return detail::IsScalableFontFamily(family); }
void TScreen::AddForm(TCustomForm* form) { FForms.push_back(form); }
void TScreen::RemoveForm(TCustomForm* form) {
  std::erase(FForms, form);
  // Keeps ActiveForm from pointing at a destroyed form.
  if (FActiveForm == form) FActiveForm = nullptr;
}

// ---- TCustomForm ----


TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  FVisible = false;
  FColor = clBtnFace;
  FParentFont = false;
  ControlStyle |= csAcceptsControls;
  FLeft = 0;
  FTop = 0;
  FWidth = 320;
  FHeight = 240;
  PixelsPerInch = Screen->PixelsPerInch();
  Screen->AddForm(this);
}

// OnDestroy runs first, while the form is still listed and its components exist. Its standard
// exceptions are reported here, because one that left a destructor would end the program.
TCustomForm::~TCustomForm() {
  Destroying();
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (const std::exception&) {
      Application->HandleException(this);
    }
  }
  Screen->RemoveForm(this);
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
  DestroyComponents();
}

TCanvas& TCustomForm::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>(this);
  return *FCanvas;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
  if (s == FBorderStyle) return;
  FBorderStyle = s;
  // CreateParams turns the border settings into window styles, so a change needs a new window.
  RecreateWnd();
}
void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == FBorderIcons) return;
  FBorderIcons = icons;
  RecreateWnd();
}
void TCustomForm::SetFormStyle(TFormStyle s) {
  if (s == FFormStyle) return;
  FFormStyle = s;
  // An existing window only changes its place in the stacking order; one created later gets
  // WS_EX_TOPMOST from CreateParams.
  if (HandleAllocated())
    SetWindowPos(Handle(), s == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  // The base class sets up a child window, but a form is a top-level one.
  p.Style &= ~(WS_CHILD | WS_CLIPSIBLINGS);
  p.Style |= WS_CLIPCHILDREN;
  if (FBorderIcons & biSystemMenu) p.Style |= WS_SYSMENU;
  switch (FBorderStyle) {
    case TFormBorderStyle::bsNone: p.Style |= WS_POPUP; break;
    case TFormBorderStyle::bsSingle: p.Style |= WS_CAPTION | WS_BORDER; break;
    case TFormBorderStyle::bsSizeable: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case TFormBorderStyle::bsDialog:
      p.Style |= WS_POPUP | WS_CAPTION;
      p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case TFormBorderStyle::bsToolWindow:
      p.Style |= WS_CAPTION;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case TFormBorderStyle::bsSizeToolWin:
      p.Style |= WS_CAPTION | WS_THICKFRAME;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (FBorderIcons & biMinimize) p.Style |= WS_MINIMIZEBOX;
  if (FBorderIcons & biMaximize) p.Style |= WS_MAXIMIZEBOX;
  if (FFormStyle == TFormStyle::fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  p.WndParent = FParentWindow;
}

void TCustomForm::PlaceOnFirstShow() {
  if (FPlaced) return;
  // Set before Position is looked at, so later shows leave the form where the user or the program
  // put it.
  FPlaced = true;
  TRect area;
  switch (Position) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter: area = Screen->WorkAreaRect(); break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
      auto* ref = dynamic_cast<TCustomForm*>(Owner());
      // An owner that is not a form is replaced by the main form. If that is missing, is this form
      // or has no window yet, the work area is used instead.
      if (Position == TPosition::poMainFormCenter || !ref) ref = Application->MainForm();
      if (ref && ref != this && ref->HandleAllocated()) GetWindowRect(ref->Handle(), area);
      else area = Screen->WorkAreaRect();
      break;
    }
    default: return;
  }
  // In a work area of 1920 by 1040 at the origin, a form of 320 by 240 lands at (800, 400).
  SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

// Placing and OnShow come before the window appears, so a handler can still adjust the form
// unseen. If either throws, fsShowing is cleared and the form stays hidden. Hiding calls OnHide
// while the form is still visible.
void TCustomForm::SetVisible(bool value) {
  if (value == FVisible) return;
  if (value) {
    FFormState |= fsShowing;
    try {
      PlaceOnFirstShow();
      DoShow();
    } catch (...) {
      FFormState &= ~fsShowing;
      throw;
    }
    FFormState &= ~fsShowing;
    TWinControl::SetVisible(true);
    FFormState |= fsVisible;
    Screen->SetActiveForm(this);
  } else {
    DoHide();
    TWinControl::SetVisible(false);
    FFormState &= ~fsVisible;
  }
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}
void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  if (FFormState & fsModal) {
    // Only sets the result; the loop in ShowModal then asks CloseQuery and OnClose, which would
    // otherwise run twice.
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // OnClose can change this default. For the main form every action but caNone ends the
  // application, even caHide.
  TCloseAction action = Application->MainForm() == this ? TCloseAction::caFree : TCloseAction::caHide;
  DoClose(action);
  if (action == TCloseAction::caNone) return;
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: if (HandleAllocated()) ShowWindow(Handle(), SW_MINIMIZE); break;
    default: Release(); break;
  }
}

// Deletion is posted to the application window so that a form can release itself from its own
// event handler. Initialize makes sure that window exists.
void TCustomForm::Release() {
  Application->Initialize();
  PostMessage(Application->Handle(), CM_RELEASE, reinterpret_cast<WPARAM>(this), 0);
}

namespace detail {

// The visible, enabled top-level windows other than `except`, disabled for a modal loop.
std::vector<HWND> DisableTaskWindows(HWND except) {
  std::vector<HWND> disabled;
  for (HWND h : detail::TopLevelWindowList()) {
    // Windows already disabled are left out of the list, so ending an inner modal loop does not
    // enable windows that an outer one still holds disabled.
    if (h == except || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
    EnableWindow(h, 0);
    disabled.push_back(h);
  }
  return disabled;
}

void EnableTaskWindows(const std::vector<HWND>& windows) {
  // A window may have been destroyed while the modal loop ran.
  for (HWND h : windows)
    if (IsWindow(h)) EnableWindow(h, 1);
}

}  // namespace detail

namespace {

std::vector<std::pair<const void*, TShowingChangedHook>>& ShowingChangedHooks() {
  static std::vector<std::pair<const void*, TShowingChangedHook>> hooks;
  return hooks;
}

}  // namespace

void AddShowingChangedHook(const void* id, TShowingChangedHook hook) {
  if (hook) ShowingChangedHooks().emplace_back(id, std::move(hook));
}
void RemoveShowingChangedHook(const void* id) {
  std::erase_if(ShowingChangedHooks(), [&](const auto& h) { return h.first == id; });
}

// Runs its own message loop until FModalResult is set and accepted, then returns that result. The
// form must be hidden, enabled and not modal already.
int TCustomForm::ShowModal() {
  if (FVisible || (FFormState & fsModal) || !FEnabled) throw EInvalidOperation("Cannot make a visible window modal");
  if (AreWindowsUnseen()) return AnswerUnseenBox(Caption(), ClassName() + " cancelled: no screen shows it", mrCancel);
  // Mouse capture is dropped first; otherwise a control in a window about to be disabled would go
  // on receiving the mouse.
  SetCaptureControl(nullptr);
  ReleaseCapture();
  const HWND previous = GetActiveWindow();
  HandleNeeded();
  FFormState |= fsModal;
  FModalResult = mrNone;
  const std::vector<HWND> disabled = detail::DisableTaskWindows(FHandle);
  // Shared by the normal end and the exception path. The other windows are enabled before the
  // previous one is tested, since it is probably among those disabled and would fail the
  // IsWindowEnabled check.
  auto finish = [&] {
    Hide();
    detail::EnableTaskWindows(disabled);
    if (previous && previous != FHandle && IsWindow(previous) && IsWindowVisible(previous) && IsWindowEnabled(previous))
      SetActiveWindow(previous);
    FFormState &= ~fsModal;
  };
  try {
    Show();
    if (FHandle && IsWindowVisible(FHandle) && GetActiveWindow() != FHandle) SetActiveWindow(FHandle);
    while (FModalResult == mrNone) {
      if (!Application->HandleModalMessage()) {
        FModalResult = mrCancel;  // the loop meets the end of the application or of the modal loops
        break;
      }
      if (FModalResult != mrNone) {
        // A refusal by CloseQuery, or caNone from OnClose, resets the result to mrNone and the
        // loop goes on. A button that sets a result can thus be overruled.
        if (!CloseQuery()) {
          FModalResult = mrNone;
          continue;
        }
        TCloseAction action = TCloseAction::caHide;
        DoClose(action);
        if (action == TCloseAction::caNone) FModalResult = mrNone;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  // Read before finish, because hiding runs OnHide, which could change FModalResult.
  const int result = FModalResult;
  finish();
  return result;
}

// A control of another form, or the form itself, counts as none. ActiveControl is remembered even
// while the form is hidden, and WM_ACTIVATE gives it the focus later.
void TCustomForm::FocusControl(TWinControl* control) {
  if (control && (control == this || GetParentForm(control) != this)) control = nullptr;
  if (control) ActiveControl = control;
  if (!HandleAllocated() || !IsWindowVisible(FHandle)) return;
  gui::SetFocus(control ? control->Handle() : FHandle);
}

void TCustomForm::SetWindowFocus() {
  TWinControl* target = ActiveControl && ActiveControl->CanFocus() ? ActiveControl : nullptr;
  HWND h = target ? target->Handle() : FHandle;
  if (h && GetFocus() != h) gui::SetFocus(h);
}

// Sends CM_EXIT from the control left up to the nearest ancestor that also holds the new one, then
// CM_ENTER from the outside in. Moving from A in panel P to B in panel Q gives exit A, exit P,
// enter Q, enter B.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
  if (!control || (control != this && GetParentForm(control) != this)) return false;
  if (control != this) ActiveControl = control;
  TWinControl* left = FEntered ? FEntered : this;
  while (left && left != this && !left->ContainsControl(control)) {
    TWinControl* up = left->Parent();
    // Updated before the handler runs, so a focus change made inside CM_EXIT starts from the
    // parent and does not exit this control twice.
    FEntered = up;
    left->Perform(CM_EXIT, 0, 0);
    left = up;
  }
  if (!left) left = this;
  std::vector<TWinControl*> entering;
  for (TWinControl* c = control; c && c != left; c = c->Parent()) entering.push_back(c);
  for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
    FEntered = *it;
    (*it)->Perform(CM_ENTER, 0, 0);
  }
  FEntered = control == this ? nullptr : control;
  return true;
}

// Drops the form's references to the control and whatever it contains, without sending CM_EXIT. If
// the keyboard focus lies inside it, the form's own window takes the focus.
void TCustomForm::DefocusControl(TWinControl* control) {
  if (!control) return;
  if (ActiveControl && control->ContainsControl(ActiveControl)) ActiveControl = nullptr;
  if (FEntered && control->ContainsControl(FEntered)) FEntered = control->Parent() == this ? nullptr : control->Parent();
  if (control->HandleAllocated() && (GetFocus() == control->Handle() || IsChild(control->Handle(), GetFocus())) &&
      HandleAllocated() && IsWindowVisible(FHandle))
    gui::SetFocus(FHandle);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}
void TCustomForm::PaintWindow(HDC dc) {
  static_cast<TControlCanvas&>(Canvas()).PaintWith(dc, [this] { Paint(); });
}

void TCustomForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so 0xF063 must still match
      // SC_CLOSE, 0xF060.
      if ((m.WParam & 0xFFF0) == SC_CLOSE) {
        Close();
        return;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        FActive = true;
        Screen->SetActiveForm(this);
        // With no active control yet, the first candidate in tab order is chosen before the focus
        // is set.
        if (!ActiveControl) ActiveControl = FindNextControl(nullptr, true, true, false);
        SetWindowFocus();
        if (OnActivate) OnActivate(this);
      } else {
        FActive = false;
        if (OnDeactivate) OnDeactivate(this);
      }
      break;
    case CM_SHOWINGCHANGED: {
      // A form built without the creation routine is "loaded" when it first shows.
      if (Showing()) RunComponentLoadedHook(*this);
      // Works on a copy, so a hook can remove itself while running. The hook added last is asked
      // first, and one that returns true takes over the showing, so ApplyShowing is skipped.
      const auto hooks = ShowingChangedHooks();
      for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->second(*this)) return;
      ApplyShowing();
      return;
    }
    case CM_DIALOGKEY:
      if (GetKeyState(VK_MENU) >= 0) {
        switch (m.WParam) {
          case VK_TAB:
            // Ctrl+Tab leaves the inner switch and goes on to the base class, as do keys pressed
            // with Alt.
            if (GetKeyState(VK_CONTROL) < 0) break;
            SelectNext(ActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
            m.Result = 1;
            return;
          case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            if (!ActiveControl || !ActiveControl->Parent()) break;
            // Arrow keys move among the controls of the active control's parent, whereas Tab moves
            // through the whole form; Right and Down go forward.
            ActiveControl->Parent()->SelectNext(ActiveControl, m.WParam == VK_RIGHT || m.WParam == VK_DOWN, false);
            m.Result = 1;
            return;
          default:
            break;
        }
      }
      break;
    case WM_SYSCOLORCHANGE:
      Perform(CM_SYSCOLORCHANGE, 0, 0);
      return;
    case WM_GETMINMAXINFO:
      // The base class goes first, so the form's limits are applied on top of whatever it put in
      // the record.
      TWinControl::Dispatch(m);
      if (m.LParam) ApplyConstraints(*reinterpret_cast<TMinMaxInfo*>(m.LParam));
      return;
    case WM_SIZE:
      TWinControl::Dispatch(m);
      // A new client height changes both the page size and the furthest scroll position.
      UpdateScrollRange();
      return;
    case WM_VSCROLL:
      if (!FAutoScroll) break;
      VertScroll(LOWORD(m.WParam), HIWORD(m.WParam));
      m.Result = 0;
      return;
    default:
      break;
  }
  TWinControl::Dispatch(m);
}

}  // namespace gui
