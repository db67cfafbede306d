// Taskbar windows: every document window is an equal top-level window with its own entry in the
// window manager's list, any of which may close while the others go on.
//
// TNoMainForm hands the framework's main-form role to whichever window is activated and, when the
// main form closes, to another open window, so that closing one window does not end the program;
// it answers late-bound calls through the late-binding libraries. TTaskBarForm is a top-level
// window without owner (WS_EX_APPWINDOW), keeps the program's windows stacked under an open modal
// dialog, and receives the thread's sent messages through the window-procedure hook (message
// kHookedMessage, in-process only). TMyMainWindowHook turns a minimise of the application window
// into a minimise of the main form. There is no shell taskbar list here: the taskbar list is always
// a TFakeTaskBarList, whose calls succeed doing nothing. Main thread only.
#pragma once

#include <vector>

#include "common/RT_AbstractObject.h"
#include "platform/gui/Forms.h"

// Posted by a window to itself: bring the program's windows back into their z-order.
constexpr gui::UINT kRestackMessage = 0xB3E9;
// Posted by a window to itself: add and activate its taskbar entry.
constexpr gui::UINT kTaskbarTabMessage = 0xB3EA;
// Delivered to registered windows for each message sent to a window procedure of the thread; its
// WParam points at the gui::TCwpStruct of that message. A non-zero Result ends the delivery.
constexpr gui::UINT kHookedMessage = gui::WM_USER + 100;

class TNoMainForm : public gui::TForm, public IDispatch {
 public:
  explicit TNoMainForm(gui::TComponent* owner);
  std::string ClassName() const override { return "TNoMainForm"; }

  // ---- IDispatch (host-owned: no counting) ----
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID locale,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) override;

  void Dispatch(gui::TMessage& msg) override;

 protected:
  // After the framework's close handling: when the window goes and is the main form, every other
  // visible TNoMainForm of the screen's form list becomes the main form in turn (the last holds it).
  void DoClose(gui::TCloseAction& action) override;
};

class TTaskBarForm : public TNoMainForm {
 public:
  // Hides the application window's entry, counts the instance (the first makes the main-window
  // hook) and registers for the window-procedure hook.
  explicit TTaskBarForm(gui::TComponent* owner);
  ~TTaskBarForm() override;
  std::string ClassName() const override { return "TTaskBarForm"; }

  // A modal form shows or this window is disabled, and no re-stacking is under way.
  virtual bool IsBlocked();
  void WndProc(gui::TMessage& msg) override;

 protected:
  // WS_EX_APPWINDOW and no owner window.
  void CreateParams(gui::TCreateParams& params) override;

 private:
  void Restack();
  void HandleHookedMessage(const gui::TCwpStruct& hooked);
};

// A hook on the application window's messages.
class TMainWindowHook {
 public:
  virtual ~TMainWindowHook() = default;
  // True when it handled the message.
  virtual bool HookMainWindow(gui::TMessage& msg) = 0;
};

// SC_MINIMIZE to the application window minimises the main form (when it is enabled, or when the
// top visible enabled window of the program is a taskbar window) and deletes the application
// window's taskbar entry; it counts as handled. Every other message is passed on.
class TMyMainWindowHook : public TMainWindowHook {
 public:
  TMyMainWindowHook();
  ~TMyMainWindowHook() override;
  bool HookMainWindow(gui::TMessage& msg) override;
};

// The taskbar list's operations; each answers a status.
class ITaskbarList {
 public:
  virtual ~ITaskbarList() = default;
  virtual HRESULT HrInit() = 0;
  virtual HRESULT AddTab(gui::HWND window) = 0;
  virtual HRESULT DeleteTab(gui::HWND window) = 0;
  virtual HRESULT ActivateTab(gui::HWND window) = 0;
  virtual HRESULT SetActiveAlt(gui::HWND window) = 0;
};

// Every call succeeds and does nothing.
class TFakeTaskBarList : public ITaskbarList {
 public:
  HRESULT HrInit() override { return S_OK; }
  HRESULT AddTab(gui::HWND) override { return S_OK; }
  HRESULT DeleteTab(gui::HWND) override { return S_OK; }
  HRESULT ActivateTab(gui::HWND) override { return S_OK; }
  HRESULT SetActiveAlt(gui::HWND) override { return S_OK; }
};

// The process's taskbar list (a TFakeTaskBarList: the desktop offers none to programs).
ITaskbarList& GetTaskBarList();

// The number of windows of each group when n windows are tiled: 1, 2 or 3 windows make that many
// groups of one; otherwise r = trunc(sqrt(n)) groups of n div r, the last n mod r groups one more.
std::vector<int> TileGroupSizes(int n);
// The rectangles of n windows tiled on the work area, in window order: horizontally the groups are
// rows of equal height sharing their width equally, otherwise columns sharing their height.
std::vector<TRect> TileRects(const TRect& workArea, int n, bool horizontally);
// Arranges the windows on the work area of the monitor nearest to the first one.
void TileTopLevelWindows(bool horizontally, const std::vector<gui::TCustomForm*>& windows);
// Tiles every visible taskbar window of the screen's form list (a maximised one is restored first),
// then brings each to the top in list order.
void TileDocumentWindows(bool horizontally);
