// The process-wide hooks that lead to a GUI manager (gui/GUIManagerHooks.h).
#include "gui/GUIManagerHooks.h"

#include <algorithm>
#include <vector>

#include "bars/manager/XPBarsModule.h"
#include "gui/GUIManager.h"
#include "gui/layout/LayoutViewQueries.h"
#include "gui/panels/GUIPopupClass.h"
#include "platform/gui/Forms.h"

namespace {

bool gHooksInstalled = false;
TGUIManager* gGUIManager = nullptr;

// One bound manager and the view queries it replaced.
struct TBinding {
  TGUIManager* Manager;
  ILayoutViewQueries* PreviousViewQueries;
};
std::vector<TBinding> gBindings;

}  // namespace

void InstallGUIManagerHooks() { gHooksInstalled = true; }

void RemoveGUIManagerHooks() { gHooksInstalled = false; }

bool GUIManagerHooksInstalled() { return gHooksInstalled; }

void BindGUIManagerHooks(TGUIManager& manager) {
  if (std::any_of(gBindings.begin(), gBindings.end(), [&](const TBinding& b) { return b.Manager == &manager; })) return;
  gGUIManager = &manager;
  // Floating windows that servers register follow the floating bars.
  xpbars::OnFloatingBarsShown = [&manager](bool shown) { manager.ShowFloatingWindows(shown); };
  if (gui::Application)
    gui::Application->OnMessage = [&manager](gui::TMsg& msg, bool& handled) { manager.ApplicationMessage(msg, handled); };
  gBindings.push_back({&manager, SetLayoutViewQueries(&manager)});
  // Popup panels: unpinned frames get their strip of popup buttons.
  InstallPopupButtons();
}

void ReleaseGUIManagerHooks(TGUIManager& manager) {
  auto it = std::find_if(gBindings.begin(), gBindings.end(), [&](const TBinding& b) { return b.Manager == &manager; });
  if (it == gBindings.end()) return;
  ILayoutViewQueries* previous = it->PreviousViewQueries;
  gBindings.erase(it);
  if (LayoutViewQueries() == &manager) SetLayoutViewQueries(previous);
  // A later manager that replaced this one's queries returns to the ones before this one.
  for (TBinding& later : gBindings)
    if (later.PreviousViewQueries == &manager) later.PreviousViewQueries = previous;
  if (gGUIManager != &manager) return;
  gGUIManager = nullptr;
  xpbars::OnFloatingBarsShown = nullptr;
  if (gui::Application) gui::Application->OnMessage = nullptr;
  RemovePopupButtons();
}

TGUIManager* GUIManagerObject() { return gGUIManager; }
