// A host-owned GUI manager that only keeps status-bar pane texts, for tests of what servers and
// launchers write into the status bar. Every other operation succeeds and does nothing.
#pragma once

#include <map>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "tests/support/NullGUIManager.h"

class TStatusBarGUIManager : public TNullGUIManager {
 public:
  std::map<int32_t, std::string> Panes;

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
