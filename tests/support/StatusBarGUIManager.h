// A host-owned GUI manager that only keeps status-bar pane texts, for tests of what servers and
// launchers write into the status bar. Every other operation succeeds and does nothing.
#pragma once

#include <map>
#include <string>
#include <vector>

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
  // -1 resets the status bar (every pane empty), -3 pushes it and -4 pops the last pushed one
  // (nothing when none is); other negative indices do nothing.
  HRESULT SetStatusBarText(int32_t index, const std::string& text) override {
    if (index >= 0) {
      Panes[index] = text;
    } else if (index == -1) {
      Panes.clear();
    } else if (index == -3) {
      Pushed.push_back(Panes);
    } else if (index == -4 && !Pushed.empty()) {
      Panes = Pushed.back();
      Pushed.pop_back();
    }
    return S_OK;
  }
  std::vector<std::map<int32_t, std::string>> Pushed;
};
