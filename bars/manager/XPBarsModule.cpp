/*
 * Holds the bar module's registers in one state object that the free functions reach through
 * State(), so the first of them to be called also registers the standard item controls and loads
 * the cursors. Managers, bar windows and temporary items are kept as plain pointers, so each must
 * be taken out before it dies. The manager list also governs the thread hooks and the hint window:
 * both come with the first manager and go with the last.
 */
#include "bars/manager/XPBarsModule.h"

#include <algorithm>

#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarHint.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPItemControls.h"

namespace xpbars {

IBarCustomizingHooks* BarCustomizingHooks = nullptr;
std::function<void(bool)> OnFloatingBarsShown;
std::function<void(TdxBarItemControl*, bool&)> OnBarItemHelp;

gui::TCustomForm* GetCustomizingForm() { return BarCustomizingHooks ? BarCustomizingHooks->GetCustomizingForm() : nullptr; }

namespace {

struct TItemClassEntry {
  gui::TComponentClass ItemClass;
  TdxBarItemControlClass ControlClass;
};

// Everything the module keeps for the process; made on first use, never destroyed while the
// program runs (the process ends itself).
struct TBarsModuleState {
  TdxBarManagerList Managers;
  std::vector<TItemClassEntry> ItemClasses;
  std::vector<TCustomdxBarControl*> BarControls;
  TCustomdxBarControl* ActiveBarControl = nullptr;
  std::vector<TxpBarItem*> TemporaryItems;
};

// Kept apart from State() so that RemoveTemporaryItem and the test reset can find that no state
// exists without making one.
TBarsModuleState*& StatePointer() {
  static TBarsModuleState* state = nullptr;
  return state;
}
TBarsModuleState& State() {
  TBarsModuleState*& state = StatePointer();
  // The pointer is set before the two set-up calls, so a call from them back into State() finds
  // this object instead of making a second one.
  if (!state) {
    state = new TBarsModuleState();
    RegisterStandardItemControls();
    LoadBarCursors();
  }
  return *state;
}

}  // namespace

// ---- Manager list ----

TdxBarManagerList::~TdxBarManagerList() {
  while (!FList.empty()) delete FList.front();
}

TxpBarManager* TdxBarManagerList::GetBarManager(int index) const {
  return index >= 0 && index < Count() ? FList[static_cast<std::size_t>(index)] : nullptr;
}

TxpBarManager* TdxBarManagerList::GetCustomizingBarManager() const {
  for (TxpBarManager* m : FList)
    if (m->GetIsCustomizing()) return m;
  return nullptr;
}

void TdxBarManagerList::Add(TxpBarManager* manager) {
  FList.push_back(manager);
  if (FList.size() == 1) {
    detail::InstallBarHooks();
    detail::CreateBarHintWindow();
  }
}

void TdxBarManagerList::Remove(TxpBarManager* manager) {
  const auto it = std::find(FList.begin(), FList.end(), manager);
  // An unknown manager returns here, before the empty test, so a repeated removal does not tear
  // the hooks down again.
  if (it == FList.end()) return;
  FList.erase(it);
  if (FList.empty()) {
    detail::RemoveBarHooks();
    detail::FreeBarHintWindow();
  }
}

TdxBarManagerList& BarManagerList() { return State().Managers; }

// ---- Item classes ----

void RegisterBarItemClass(gui::TComponentClass itemClass, TdxBarItemControlClass controlClass) {
  if (!itemClass) return;
  // Nothing checks for an earlier entry of the class. With two entries the lookup answers the
  // first, and after one unregistering it answers the second.
  State().ItemClasses.push_back({itemClass, controlClass});
  gui::RegisterClass(itemClass);
}

void UnregisterBarItemClass(gui::TComponentClass itemClass) {
  auto& classes = State().ItemClasses;
  const auto it = std::find_if(classes.begin(), classes.end(), [&](const TItemClassEntry& e) { return e.ItemClass == itemClass; });
  if (it == classes.end()) return;
  classes.erase(it);
  gui::UnRegisterClass(itemClass);
}

TdxBarItemControlClass BarItemControlClassOf(gui::TComponentClass itemClass) {
  for (const TItemClassEntry& e : State().ItemClasses)
    if (e.ItemClass == itemClass) return e.ControlClass;
  return nullptr;
}

// ---- Bar windows ----

TCustomdxBarControl* BarControlOfHandle(gui::HWND handle) {
  if (!handle) return nullptr;
  // Bar windows that have no handle yet are passed over before Handle() is asked.
  for (TCustomdxBarControl* c : State().BarControls)
    if (c->HandleAllocated() && c->Handle() == handle) return c;
  return nullptr;
}

const std::vector<TCustomdxBarControl*>& LiveBarControls() { return State().BarControls; }
TCustomdxBarControl* ActiveBarControl() { return State().ActiveBarControl; }
void SetActiveBarControl(TCustomdxBarControl* control) { State().ActiveBarControl = control; }

void detail::RegisterBarControl(TCustomdxBarControl* control) { State().BarControls.push_back(control); }
void detail::UnregisterBarControl(TCustomdxBarControl* control) {
  std::erase(State().BarControls, control);
  // Clearing the active pointer here keeps ActiveBarControl() from answering a window that has
  // left the register.
  if (State().ActiveBarControl == control) State().ActiveBarControl = nullptr;
}

// ---- Temporary items ----

void AddTemporaryItem(TxpBarItem* item) { State().TemporaryItems.push_back(item); }
void RemoveTemporaryItem(TxpBarItem* item) {
  if (StatePointer()) std::erase(StatePointer()->TemporaryItems, item);
}
bool IsTemporaryItem(const TxpBarItem* item) {
  const auto& items = State().TemporaryItems;
  return std::find(items.begin(), items.end(), item) != items.end();
}

void FreeUnusedTemporaryItems() {
  // Works on a copy, because deleting an item can change the register during the loop.
  const std::vector<TxpBarItem*> items = State().TemporaryItems;
  for (std::size_t i = items.size(); i-- > 0;) {
    TxpBarItem* item = items[i];
    if (!IsTemporaryItem(item)) continue;  // gone with an item freed before it
    bool shown = false;
    // One link with a control is enough to keep the item; an item without links is freed.
    for (int j = 0; j < item->GetLinkCount() && !shown; ++j) shown = item->GetLinks(j)->Control() != nullptr;
    if (!shown) delete item;
  }
}

void ResetBarsModuleForTests() {
  TBarsModuleState*& state = StatePointer();
  if (!state) return;
  // The managers go while the state is still in place, because leaving the list works on it. The
  // loop relies on each deleted manager taking itself out.
  TBarsModuleState* old = state;
  while (old->Managers.Count() > 0) delete old->Managers.GetBarManager(0);
  for (const TItemClassEntry& e : old->ItemClasses) gui::UnRegisterClass(e.ItemClass);
  // Cleared before the delete, so the next use of the module starts with a fresh state.
  state = nullptr;
  delete old;
  detail::RemoveBarHooks();
  detail::FreeBarHintWindow();
}

}  // namespace xpbars
