// Item links: one place of an item on a bar, a sub-menu or a popup menu, with the values the user
// set for it there; and the link collection, which owns the window that shows its links and keeps
// the lists of the links shown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Collections.h"
#include "platform/gui/Controls.h"

namespace xpbars {

class TdxBarItemLink : public gui::TCollectionItem {
 public:
  TdxBarItemLink();
  // Keeps the group structure when a dragged link goes, deselects its control, leaves its item.
  ~TdxBarItemLink() override;
  std::string ClassName() const override { return "TdxBarItemLink"; }
  void Assign(const gui::TPersistent* source) override;

  TdxBarItemLinks* Links() const;
  TCustomdxBarControl* GetBarControl() const;
  TxpBarManager* GetBarManager() const;
  // The container's link for copies listed out of a container item, else the link itself.
  TdxBarItemLink* GetRealItemLink() { return FOriginalItemLink ? FOriginalItemLink : this; }
  TdxBarItemLink* OriginalItemLink() const { return FOriginalItemLink; }
  void SetOriginalItemLink(TdxBarItemLink* link) { FOriginalItemLink = link; }
  int GetVisibleIndex() const;
  int GetAvailableIndex() const;

  TxpBarItem* Item() const { return FItem; }
  // Moves the link to the item's list; nil destroys the link. A sub-menu link collection that
  // cannot hold the item raises EInvalidOperation "You cannot create recursive subitems" and the
  // link stays without item.
  void SetItem(TxpBarItem* item);

  std::string GetCaption() const;
  const gui::TBitmap* GetGlyph() const;
  TdxBarPaintStyle GetPaintStyle() const;
  int GetWidth() const;
  const std::string& UserCaption() const { return FUserCaption; }
  void SetUserCaption(std::string_view caption);
  gui::TBitmap& UserGlyph() { return *FUserGlyph; }
  void SetUserGlyph(const gui::TBitmap* glyph);
  TdxBarPaintStyle UserPaintStyle() const { return FUserPaintStyle; }
  void SetUserPaintStyle(TdxBarPaintStyle style);
  int UserWidth() const { return FUserWidth; }
  // The user width when it is in force (udWidth), else none.
  std::optional<int> UserWidthInForce() const {
    return (FUserDefine & udWidth) ? std::optional<int>(FUserWidth) : std::nullopt;
  }
  // Clamped to 20 .. 600; marks udWidth and fires OnChange.
  void SetUserWidth(int width);
  TdxBarUserDefines UserDefine() const { return FUserDefine; }
  void SetUserDefine(TdxBarUserDefines value);

  // The separator shown before the link (the effective one, hidden links before it counted).
  bool GetBeginGroup() const;
  bool BeginGroup() const { return FBeginGroup; }
  void SetBeginGroup(bool value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool LoadedVisible() const { return FLoadedVisible; }

  TdxBarItemControl* Control() const { return FControl.get(); }
  // Makes the control from the register (nothing without window or item).
  void CreateControl();
  void DestroyControl();
  gui::TRect ItemRect;
  int RowHeight = 0;
  TTypedRef Data;
  // A number the link's menu reads (the application menu: above 0 starts a new column).
  intptr_t Tag = 0;
  gui::TNotifyEvent OnChange;

 private:
  friend class TxpBarItem;
  friend class TdxBarItemLinks;
  bool FBeginGroup = false;
  std::unique_ptr<TdxBarItemControl> FControl;
  TxpBarItem* FItem = nullptr;
  bool FLoadedVisible = true;
  TdxBarItemLink* FOriginalItemLink = nullptr;
  std::string FUserCaption;
  TdxBarUserDefines FUserDefine = 0;
  std::unique_ptr<gui::TBitmap> FUserGlyph;
  TdxBarPaintStyle FUserPaintStyle = psStandard;
  int FUserWidth = 0;
  bool FVisible = true;
};

class TdxBarItemLinks : public gui::TCollection {
 public:
  // `owner` is the bar, sub-menu item or popup menu the links belong to.
  TdxBarItemLinks(TxpBarManager* manager, TTypedRef owner);
  ~TdxBarItemLinks() override;
  std::string ClassName() const override { return "TdxBarItemLinks"; }

  TdxBarItemLink* Add();
  TdxBarItemLink* Insert(int index);
  TdxBarItemLink* GetItem(int index) const;
  int IndexOf(const TdxBarItemLink* link) const;
  int VisibleIndexOf(const TdxBarItemLink* link) const;
  int AvailableIndexOf(const TdxBarItemLink* link) const;
  int VisibleItemCount() const { return static_cast<int>(FVisibleItems.size()); }
  int AvailableItemCount() const { return static_cast<int>(FAvailableItems.size()); }
  TdxBarItemLink* GetVisibleItem(int index) const;
  TdxBarItemLink* GetAvailableItem(int index) const;
  // Some link shows the item, or (for sub-menu items) its sub-menu does, recursively.
  bool HasItem(const TxpBarItem* item) const;
  TxpBarManager* BarManager() const { return FBarManager; }
  void SetBarManager(TxpBarManager* manager) { FBarManager = manager; }
  TTypedRef Owner() const { return FOwner; }
  // The owner when it is a bar, else nil.
  TxpBar* OwnerBar() const;
  TCustomdxBarControl* BarControl() const { return FBarControl.get(); }
  // Makes the window for the owner (a bar's window class); replaces an existing one.
  void CreateBarControl();
  // (A window that owns its collection frees it from its destructor: nothing here touches the
  // collection once the window is gone.)
  void DestroyBarControl();
  // Lets go of the window without freeing it.
  void ReleaseBarControl() { (void)FBarControl.release(); }
  // Takes the window (a menu opened for the links) and makes the controls of the visible links.
  void AdoptBarControl(TCustomdxBarControl* control);
  // Frees the links of that manager, or with nil those of another manager than the collection's.
  void FreeForeignItems(TxpBarManager* manager);
  void Assign(const gui::TPersistent* source) override;
  bool Assigning() const { return FAssigning; }
  // Rebuilds the available and visible lists and fires OnChange.
  virtual void RebuildLists();

  // ---- Navigation over the visible links ----
  int ShownCount() const;
  TdxBarItemLink* First() const;
  TdxBarItemLink* Last() const;
  TdxBarItemLink* Next(const TdxBarItemLink* link) const;
  TdxBarItemLink* Prev(const TdxBarItemLink* link) const;
  // The first link after `after` (nil: from the start), cycling once, whose item allows its access
  // key there and whose caption's access key is the key with that shift state.
  TdxBarItemLink* FindItemWithAccel(gui::WORD key, gui::TShiftState shift, const TdxBarItemLink* after) const;
  // Every link asks its item's action to update (with the empty-sub-menu rule).
  void UpdateActions();
  // The dragged link (being moved out of its bar in customising), nil when none.
  static TdxBarItemLink* DraggingLink;

  gui::TNotifyEvent OnChange;

 protected:
  void Update(gui::TCollectionItem* item) override;

 private:
  friend class TdxBarItemLink;
  bool FAssigning = false;
  std::vector<TdxBarItemLink*> FAvailableItems;
  std::vector<TdxBarItemLink*> FVisibleItems;
  std::unique_ptr<TCustomdxBarControl> FBarControl;
  TxpBarManager* FBarManager;
  TTypedRef FOwner;
  bool InMenu() const;
};

// True when the caption has `ch`'s key as an access key: some character after a single "&" whose
// key (by the keyboard layout) is `key` with the shift state the layout needs, Alt ignored, and
// Shift ignored for an upper-case letter.
bool CaptionHasAccessKey(std::string_view caption, gui::WORD key, gui::TShiftState shift);

}  // namespace xpbars
