// Bar items: one command of a manager (caption, hint, glyph, enabled, visibility, shortcut,
// action) shown wherever it has a link; a change of the item is pushed to the controls of all its
// links. Here the base item, its action link and the button; edits and combos are in
// XPBarWindowItems.h, sub-menus and containers in XPBarSubItems.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ClassRegister.h"
#include "platform/gui/Controls.h"

namespace xpbars {

class TxpBarItem;
class TdxBarButtonControl;

// Binds one item to an action: the action's changes reach the item through ActionChange.
class TdxBarItemActionLink : public gui::TActionLink {
 public:
  explicit TdxBarItemActionLink(TxpBarItem* client) : FClient(client) {}
  TxpBarItem* Client() const { return FClient; }

 protected:
  void Change() override;

 private:
  TxpBarItem* FClient;
};

class TxpBarItem : public gui::TComponent {
 public:
  // The manager: the owner when it is one, else the manager of the owner form, else the first
  // live manager. The item joins its manager's items.
  explicit TxpBarItem(gui::TComponent* owner);
  // Fires OnDestroy, leaves the temporary items, frees its links (last first), leaves the manager.
  ~TxpBarItem() override;
  std::string ClassName() const override { return "TxpBarItem"; }
  static const gui::TComponentClassInfo Class;
  // The exact class of the item (the register of item classes compares it).
  virtual gui::TComponentClass ClassType() const { return &Class; }

  TxpBarManager* BarManager() const { return FBarManager; }
  // Binds the item to another manager (streaming: a parent that is a manager).
  void SetBarManager(TxpBarManager* manager);
  TdxBarItemLink* GetLinks(int index) const;
  int GetLinkCount() const { return static_cast<int>(FLinks.size()); }
  TdxBarItemLink* GetCurItemLink() const;
  TdxBarItemLink* ClickItemLink() const { return FClickItemLink; }
  void SetClickItemLink(TdxBarItemLink* link) { FClickItemLink = link; }
  bool GetActuallyVisible() const;
  bool IsLoading() const { return (ComponentState() & gui::csLoading) != 0; }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view caption);
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string_view text);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  const gui::TBitmap& Glyph() const { return *FGlyph; }
  void SetGlyph(const gui::TBitmap* glyph);
  const std::string& Hint() const { return FHint; }
  void SetHint(std::string_view hint) { FHint = hint; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  gui::TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(gui::TShortCut value);
  TdxBarItemVisible Visible() const { return FVisible; }
  void SetVisible(TdxBarItemVisible value);
  TdxBarItemVisible LoadedVisible() const { return FLoadedVisible; }
  TdxBarItemAlign Align() const { return FAlign; }
  void SetAlign(TdxBarItemAlign value);
  gui::TBasicAction* GetAction() const;
  void SetAction(gui::TBasicAction* action);
  bool UnclickAfterDoing() const { return FUnclickAfterDoing; }

  // ---- Virtual slots ----
  virtual void BarManagerChanged() {}
  virtual bool CanClick() const { return true; }
  virtual void CaptionChanged();
  virtual void EnabledChanged();
  virtual int ImageQuery() const { return 0; }
  virtual void GlyphChanged();
  virtual bool AccessKeyAllowed(TdxBarItemLink* link) const { (void)link; return FEnabled; }
  virtual void EmptyHook() {}
  // Whether a toolbar hides (and detaches) what the item shows for links it does not show; no.
  virtual bool HideWhenNotShown() const { return false; }
  virtual void HideNotShown(TdxBarItemLink*) {}
  virtual void ShortCutChanged();
  virtual void RepaintControls();
  virtual void RepaintBars();
  virtual void VisibleChanged();
  // ---- Overridable steps ----
  virtual void ActionChange(gui::TBasicAction* action, bool checkDefaults);
  virtual void AlignChanged();
  virtual std::unique_ptr<TdxBarItemActionLink> MakeActionLink();
  virtual void Click();
  virtual void DirectClick();
  virtual void DoClick();
  // Copies the item's values to an action.
  void AssignToAction(gui::TCustomAction* action) const;

  void Loaded() override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  TTypedRef Data;
  gui::TNotifyEvent OnClick, OnCreate, OnDestroy;

 protected:
  void ForEachControl(const std::function<void(TdxBarItemLink*, TdxBarItemControl*)>& f) const;
  TdxBarItemVisible FVisible = ivAlways;
  bool FUnclickAfterDoing = false;
  bool FEnabled = true;

 private:
  friend class TdxBarItemLink;
  friend class TdxBarItemActionLink;
  std::unique_ptr<TdxBarItemActionLink> FActionLink;
  TdxBarItemAlign FAlign = iaLeft;
  TxpBarManager* FBarManager = nullptr;
  // OnClick was taken from the action's execute handler.
  bool FClickFromAction = false;
  std::string FCaption;
  TdxBarItemLink* FClickItemLink = nullptr;
  std::string FDescription;
  std::unique_ptr<gui::TBitmap> FGlyph;
  std::string FHint;
  int FImageIndex = -1;
  std::vector<TdxBarItemLink*> FLinks;
  TdxBarItemVisible FLoadedVisible = ivAlways;
  gui::TShortCut FShortCut = 0;
};

class TxpBarButton : public TxpBarItem {
 public:
  explicit TxpBarButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TxpBarButton"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }

  bool AllowAllUp() const { return FAllowAllUp; }
  // In a group, every button of the manager with that group index takes the value.
  void SetAllowAllUp(bool value);
  TdxBarButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TdxBarButtonStyle style);
  bool CloseSubMenuOnClick() const { return FCloseSubMenuOnClick; }
  void SetCloseSubMenuOnClick(bool v) { FCloseSubMenuOnClick = v; }
  bool Down() const { return FDown; }
  // The group rules: see the button groups in the header of the .cpp.
  void SetDown(bool value);
  bool DropDownEnabled() const { return FDropDownEnabled; }
  void SetDropDownEnabled(bool value);
  int GroupIndex() const { return FGroupIndex; }
  // Kept only for bsChecked buttons (0 otherwise); raises the button.
  void SetGroupIndex(int value);
  bool Lowered() const { return FLowered; }
  void SetLowered(bool value);
  TdxBarPaintStyle PaintStyle() const { return FPaintStyle; }
  void SetPaintStyle(TdxBarPaintStyle style);
  // The menu a bsDropDown button drops (cleared when the menu is destroyed).
  TdxBarPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TdxBarPopupMenu* menu);
  // Opens the drop-down menu without its own message loop at the screen point: the owner
  // rectangle is the control's on a bar (none in a menu), with the link's width in menus and on
  // vertical bars, else its height. The menu's window remembers the control; opened by a key, its
  // first selectable link is selected. Nothing without a menu.
  virtual void DropDown(TdxBarButtonControl* control, int x, int y, bool byMouse);
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  bool AccessKeyAllowed(TdxBarItemLink* link) const override;
  void ActionChange(gui::TBasicAction* action, bool checkDefaults) override;
  void Click() override;
  virtual void ButtonStyleChanged();
  virtual bool ButtonQuery() const { return true; }
  virtual void DownChanged();
  virtual void DropDownEnabledChanged();
  virtual void PaintStyleChanged();

 private:
  bool FAllowAllUp = false;
  TdxBarButtonStyle FButtonStyle = bsDefault;
  bool FCloseSubMenuOnClick = true;
  bool FDown = false;
  bool FDropDownEnabled = true;
  int FGroupIndex = 0;
  bool FLowered = false;
  TdxBarPaintStyle FPaintStyle = psStandard;
  TdxBarPopupMenu* FDropDownMenu = nullptr;
};

// A caption with its first "&" and its first "..." removed.
std::string PlainCaption(std::string_view caption);

}  // namespace xpbars
