// Sub-menu items, whose own link collection makes a menu, and container items, whose links are
// spliced into the menu that shows the container.
#pragma once

#include <memory>

#include "bars/manager/XPBarItems.h"

namespace xpbars {

class TdxBarSubMenuControl;

class TCustomxpBarSubItem : public TxpBarItem {
 public:
  explicit TCustomxpBarSubItem(gui::TComponent* owner);
  ~TCustomxpBarSubItem() override;
  std::string ClassName() const override { return "TCustomxpBarSubItem"; }
  TdxBarItemLinks* ItemLinks() const { return FItemLinks.get(); }
  bool ShowCaption() const { return FShowCaption; }
  bool DisplayOnlyButtons() const { return fDisplayOnlyButtons; }
  int ColumnCount() const { return fColumnCount; }
  void BarManagerChanged() override;
  bool CanClick() const override { return false; }
  // False for a sub-item that is this one or holds this one in its links (recursively).
  bool CanContainItem(const TxpBarItem* item) const;
  virtual void CloseUp() { if (OnCloseUp) OnCloseUp(this); }
  virtual void Popup() { if (OnPopup) OnPopup(this); }
  // Makes the window of the item's menu (the plain sub-menu window here).
  virtual TdxBarSubMenuControl* CreateSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links);
  gui::TNotifyEvent OnCloseUp, OnPopup;

 protected:
  std::unique_ptr<TdxBarItemLinks> FItemLinks;
  int FBarSize = 0;
  bool FShowCaption = true;
  bool fDisplayOnlyButtons = false;
  int fColumnCount = 3;
};

class TxpBarSubItem : public TCustomxpBarSubItem {
 public:
  explicit TxpBarSubItem(gui::TComponent* owner) : TCustomxpBarSubItem(owner) {}
  std::string ClassName() const override { return "TxpBarSubItem"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  bool AllowCustomizing() const { return FAllowCustomizing; }
  TdxBarEmptyAction EmptyAction() const { return FEmptyAction; }
  void SetEmptyAction(TdxBarEmptyAction value) { FEmptyAction = value; }
  // The empty-sub-menu rule: shown and enabled when any of its items is shown, else hidden or
  // disabled as EmptyAction says; enabled while customising.
  void UpdateEmpty();

 private:
  bool FAllowCustomizing = true;
  TdxBarEmptyAction FEmptyAction = eHideOnEmpty;
};

class TCustomdxBarContainerItem : public TCustomxpBarSubItem {
 public:
  explicit TCustomdxBarContainerItem(gui::TComponent* owner) : TCustomxpBarSubItem(owner) {}
  ~TCustomdxBarContainerItem() override;
  std::string ClassName() const override { return "TCustomdxBarContainerItem"; }
  // Inserts a copy of each visible link of the container into `links` at index, index + 1, ...
  // (not into its own collection); the copies remember `link` and the first begins a group.
  virtual void AddListedItemLinks(TdxBarItemLinks* links, int index, TdxBarItemLink* link, bool getData);
  // Frees as many links at the index as the container has visible links.
  virtual void DeleteListedItemLinks(TdxBarItemLinks* links, int index);
  virtual void ClearItemList() { NeedClearItemList = false; }
  // Whether a menu that splices the listed links in takes the container's own link out meanwhile.
  virtual bool LeavesMenuWhenListed() const { return false; }
  virtual bool FirstListedBeginsGroup() const { return true; }
  bool NeedClearItemList = false;
  gui::TNotifyEvent OnGetData;
};

class TdxBarContainerItem : public TCustomdxBarContainerItem {
 public:
  explicit TdxBarContainerItem(gui::TComponent* owner) : TCustomdxBarContainerItem(owner) {}
  std::string ClassName() const override { return "TdxBarContainerItem"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
};

}  // namespace xpbars
