// The bar module's process-wide state: the live managers, the register of item classes, the live
// bar windows with the active one, the temporary items and the three thread hooks; and the hooks
// through which the module calls up into the host (each nil until another module sets it, and
// called only when set).
//
// One state object owns all of it. It is made on first use and lives while the program runs;
// tests reset it (ResetBarsModuleForTests), which destroys the remaining managers first to last.
#pragma once

#include <functional>
#include <vector>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/ClassRegister.h"
#include "platform/gui/Forms.h"

namespace xpbars {

// The customising hooks that the Customize dialog's module sets. Every call site checks the
// module-wide pointer first; with none set customising does nothing of the dialog's.
class IBarCustomizingHooks {
 public:
  virtual ~IBarCustomizingHooks() = default;
  virtual gui::TCustomForm* GetCustomizingForm() = 0;
  virtual void OnCustomizeCanChangeLink(TxpBarManager* manager, TdxBarItemLink* link, bool& allowed) = 0;
  virtual bool OnCustomizeCanDropInto(TxpBarManager* manager, TdxBarItemLink* link, TdxBarItemControl* target) = 0;
  virtual void OnCustomizeLinkAdded(TxpBarManager* manager, TdxBarItemLink* link, bool copied) = 0;
  virtual void OnCustomizeLinkRemoved(TxpBarManager* manager, TdxBarItemLink* link) = 0;
  virtual void OnCustomizeLinkChanged(TxpBarManager* manager, TdxBarItemLink* link) = 0;
  virtual void OnCustomizeInsertDropDown(TxpBarManager* manager, TdxBarItemLink* link) = 0;
  virtual void OnCustomizeInsertLink(TxpBarManager* manager, TdxBarItemLink* link) = 0;
  virtual void OnCustomizeInsertDuplicate(TxpBarManager* manager, TdxBarItemLink* link) = 0;
  virtual void OnCustomizeEditLink(TxpBarManager* manager, TdxBarItemLink* link) = 0;
};

// Host hooks.
extern IBarCustomizingHooks* BarCustomizingHooks;
// After floating bars were shown (true) or hidden (false) on an activation change.
extern std::function<void(bool visible)> OnFloatingBarsShown;
// F1 on an item control; setting `handled` swallows the key.
extern std::function<void(TdxBarItemControl* control, bool& handled)> OnBarItemHelp;
// The open Customize dialog, nil without hooks or without a dialog.
gui::TCustomForm* GetCustomizingForm();

// ---- The live managers ----
class TdxBarManagerList {
 public:
  TdxBarManagerList() = default;
  // Destroys every remaining manager, first one first.
  ~TdxBarManagerList();
  TdxBarManagerList(const TdxBarManagerList&) = delete;
  TdxBarManagerList& operator=(const TdxBarManagerList&) = delete;
  int Count() const { return static_cast<int>(FList.size()); }
  // Nil out of range.
  TxpBarManager* GetBarManager(int index) const;
  // The first manager in customising mode, else nil.
  TxpBarManager* GetCustomizingBarManager() const;

 private:
  friend class TxpBarManager;
  // Joining as the first manager installs the hooks; the last one leaving removes them.
  void Add(TxpBarManager* manager);
  void Remove(TxpBarManager* manager);
  std::vector<TxpBarManager*> FList;
};
TdxBarManagerList& BarManagerList();

// ---- The register of item classes ----
// Appends the pair and registers the item class by name. (Other modules' callers that pass a third
// flag drop it: the register takes the pair alone.)
void RegisterBarItemClass(gui::TComponentClass itemClass, TdxBarItemControlClass controlClass);
// Removes the first entry of the item class and unregisters its name; nothing when it is absent.
void UnregisterBarItemClass(gui::TComponentClass itemClass);
// The control class registered for exactly that item class, nil when none.
TdxBarItemControlClass BarItemControlClassOf(gui::TComponentClass itemClass);

// ---- Live bar windows ----
// The bar window of a window handle (nil when the handle is no live bar window).
TCustomdxBarControl* BarControlOfHandle(gui::HWND handle);
const std::vector<TCustomdxBarControl*>& LiveBarControls();
// The bar window in keyboard or menu mode, nil when none.
TCustomdxBarControl* ActiveBarControl();
void SetActiveBarControl(TCustomdxBarControl* control);

// ---- Temporary items (made for popups) ----
void AddTemporaryItem(TxpBarItem* item);
void RemoveTemporaryItem(TxpBarItem* item);
bool IsTemporaryItem(const TxpBarItem* item);
// Frees, last first, every temporary item none of whose links shows a control any more (the items
// of popups that have closed); called before a popup makes new ones.
void FreeUnusedTemporaryItems();

// ---- The three thread hooks ----
// True while the keyboard, mouse and sent-message hooks are installed.
bool BarHooksInstalled();

// Destroys every remaining manager and clears the module's lists and hooks (tests).
void ResetBarsModuleForTests();

namespace detail {
void RegisterBarControl(TCustomdxBarControl* control);
void UnregisterBarControl(TCustomdxBarControl* control);
void InstallBarHooks();
void RemoveBarHooks();
}  // namespace detail

}  // namespace xpbars
