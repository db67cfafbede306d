// The GUI manager's process-wide hooks for a test's scope, installed as the program's start routine
// installs them (gui/GUIManagerHooks.h): a manager CreateGUIManager makes meanwhile is bound to
// them. Managers bound keep the hooks until they go, also past the scope.
#pragma once

#include "gui/GUIManagerHooks.h"

class TScopedGUIManagerHooks {
 public:
  TScopedGUIManagerHooks() : FWereInstalled(GUIManagerHooksInstalled()) { InstallGUIManagerHooks(); }
  ~TScopedGUIManagerHooks() {
    if (!FWereInstalled) RemoveGUIManagerHooks();
  }
  TScopedGUIManagerHooks(const TScopedGUIManagerHooks&) = delete;
  TScopedGUIManagerHooks& operator=(const TScopedGUIManagerHooks&) = delete;

 private:
  bool FWereInstalled;
};
