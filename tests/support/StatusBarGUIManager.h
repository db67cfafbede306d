// A host-owned GUI manager that only keeps status-bar pane texts, for tests of what servers and
// launchers write into the status bar. Every other operation succeeds and does nothing.
#pragma once

#include <map>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "tests/support/HostOwned.h"

class TStatusBarGUIManager : public IGUIManager {
 public:
  std::map<int32_t, std::string> Panes;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IGUIManager::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT LaunchPendingProcessLauncher() override { return S_OK; }
  HRESULT HandleKey(int32_t, int32_t& handled) override { return handled = 0, S_OK; }
  HRESULT FindKeyBinding(int32_t, int32_t, int32_t, int32_t, int32_t& found) override { return found = 0, S_OK; }
  HRESULT HandleKeyMessage(uint32_t, uintptr_t, intptr_t, int32_t& handled) override { return handled = 0, S_OK; }
  HRESULT PopupTreeAtCursor(const std::string&) override { return S_OK; }
  HRESULT BeginTransparency(const TRect&) override { return S_OK; }
  HRESULT EndTransparency() override { return S_OK; }
  HRESULT UpdateTransparency() override { return S_OK; }
  HRESULT GetStatusBarText(int32_t index, std::string& text) override {
    auto it = Panes.find(index);
    text = it == Panes.end() ? std::string() : it->second;
    return S_OK;
  }
  HRESULT SetStatusBarText(int32_t index, const std::string& text) override {
    Panes[index] = text;
    return S_OK;
  }
};
