// A host-owned GUI manager that does nothing: every operation succeeds with zero, false or empty
// results. Tests derive from it and override what they record.
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"
#include "tests/support/HostOwned.h"

// Gives tests a GUI manager that can be called freely without any window, panel or status bar
// behind it. Methods with a result reset the caller's variable before they return S_OK, and pure
// actions return S_OK at once. The class has no data members, so actions leave no trace: whatever
// was shown, set or registered, the matching query still gives its fixed answer. A test that needs
// the two to agree overrides both and keeps the state itself.
class TNullGUIManager : public IGUIManager {
 public:
  virtual ~TNullGUIManager() = default;
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // The list names the interfaces this object admits to. A derived class that implements a
    // further interface has to override this method and add that interface's IID.
    return AnswerInterface(this, iid, obj, {IInterface::IID, IGUIManager::IID});
  }
  // The constant 1 stands for a reference count that never moves. Release therefore never reports
  // zero, and the object's lifetime stays with the test that created it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT LaunchPendingProcessLauncher() override { return S_OK; }
  // The comma operator runs the assignment first and then yields S_OK as the return value. A
  // caller that passes handled holding 7 gets 0 back together with S_OK. The same form is used for
  // the other single results below.
  HRESULT HandleKey(int32_t, int32_t& handled) override { return handled = 0, S_OK; }
  HRESULT FindKeyBinding(int32_t, int32_t, int32_t, int32_t, int32_t& found) override { return found = 0, S_OK; }
  HRESULT HandleKeyMessage(uint32_t, uintptr_t, intptr_t, int32_t& handled) override { return handled = 0, S_OK; }
  HRESULT PopupTreeAtCursor(const std::string&) override { return S_OK; }
  HRESULT BeginTransparency(const TRect&) override { return S_OK; }
  HRESULT EndTransparency() override { return S_OK; }
  HRESULT UpdateTransparency() override { return S_OK; }
  // The text is cleared, not left alone, so a string the caller reuses cannot carry an old value
  // over. After SetStatusBarText with "Ready" this still answers an empty text.
  HRESULT GetStatusBarText(int32_t, std::string& text) override { return text.clear(), S_OK; }
  HRESULT SetStatusBarText(int32_t, const std::string&) override { return S_OK; }
  HRESULT IsPanelVisible(const std::string&, int32_t& visible) override { return visible = 0, S_OK; }
  HRESULT QueryCurrentDocumentKind(const std::string&, int32_t& available) override { return available = 0, S_OK; }
  // Does not affect IsPanelVisible, which goes on answering 0 for the same panel name.
  HRESULT ShowPanel(const std::string&, int32_t) override { return S_OK; }
  HRESULT ApplyPanelOperation(const std::string&) override { return S_OK; }
  HRESULT IsPanelInCurrentForm(const std::string&, int32_t& inForm) override { return inForm = 0, S_OK; }
  HRESULT CanResizePanel(const std::string&, int32_t& canResize) override { return canResize = 0, S_OK; }
  HRESULT ResizePanel(const std::string&, int32_t, int32_t) override { return S_OK; }
  HRESULT IsKeyBound(int32_t, int32_t, int32_t, int32_t, int32_t& bound) override { return bound = 0, S_OK; }
  HRESULT RegisterFloatingWindow(IFloatingWindow*) override { return S_OK; }
  HRESULT UnregisterFloatingWindow(IFloatingWindow*) override { return S_OK; }
  HRESULT UpdateActions() override { return S_OK; }
  HRESULT LockFocus(int32_t) override { return S_OK; }
  HRESULT GetFocusedViewName(std::string& viewName) override { return viewName.clear(), S_OK; }
  HRESULT DoDragDrop(IDragDropObject*) override { return S_OK; }
  HRESULT GetProcessLauncherInfo(const std::string&, IProcessLauncherInfo** info) override {
    // The out pointer is written without a check, so info must point to a real variable. The
    // caller gets S_OK with a null result and must test the pointer, not just the status.
    return *info = nullptr, S_OK;
  }
  HRESULT GetWindowKindBars(const std::string&, const std::string&, const std::string&,
                            IProcessLauncherInfo** info) override {
    return *info = nullptr, S_OK;
  }
  HRESULT IsProcessLauncherExecuting(int32_t& executing) override { return executing = 0, S_OK; }
  HRESULT GetExecutingResourceFlag(int32_t& shown) override { return shown = 0, S_OK; }
  HRESULT GetShortcutText(const std::string&, std::string& text) override { return text.clear(), S_OK; }
  // Two results to reset, hence a full body in place of the comma form.
  HRESULT GetAvailableBars(std::string& shortcuts, std::string& descriptions) override {
    shortcuts.clear();
    descriptions.clear();
    return S_OK;
  }
  HRESULT GetKeyShortcutText(const std::string&, std::string& text) override { return text.clear(), S_OK; }
  HRESULT IsPanelInAnyForm(const std::string&, int32_t& inForm) override { return inForm = 0, S_OK; }
  HRESULT DocumentFormExists(const std::string&, int32_t& exists) override { return exists = 0, S_OK; }
  HRESULT IsTreePopupShowing(int32_t& showing) override { return showing = 0, S_OK; }
  HRESULT PopupTreeAtPoint(const std::string&, int32_t, int32_t) override { return S_OK; }
  HRESULT ShowDragImage() override { return S_OK; }
  HRESULT HideDragImage() override { return S_OK; }
  HRESULT IsDragging(int32_t& dragging) override { return dragging = 0, S_OK; }
  HRESULT SetTitleBarErrorMessage(const std::string&) override { return S_OK; }
  HRESULT GetCurrentDocumentFormHandle(HWND& handle) override { return handle = nullptr, S_OK; }
  // Neither callback is ever called, so code that waits for a click on the notification needs an
  // override that invokes it.
  HRESULT ShowNotification(const std::string&, HANDLE, HANDLE, TNotificationClickCallback,
                           TNotificationClickCallback) override {
    return S_OK;
  }
  HRESULT ShowNotificationEx(const std::string&, HANDLE, HANDLE, uint32_t, uint32_t, HWND, int32_t, int32_t, int32_t,
                             int32_t, TNotificationClickCallback, TNotificationClickCallback) override {
    return S_OK;
  }
  HRESULT AddUserProcessLauncher(const std::string&, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string&, const std::string&, const std::string&,
                                 IProcessLauncherInfo** info) override {
    // Success here does not mean that a launcher exists: nothing is stored, and info comes back
    // null.
    return *info = nullptr, S_OK;
  }
  HRESULT RemoveUserProcessLauncher(const std::string&) override { return S_OK; }
};
