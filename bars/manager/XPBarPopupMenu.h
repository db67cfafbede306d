// The popup menu component: a list of item links that opens as a menu window anywhere on the
// screen (context menus, the menus of drop-down buttons). `Popup` runs its own message loop until
// the menu closes, unless the menu is told to return at once (drop-down buttons, whose menu runs
// inside the loop of the bar that holds them).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Graphics.h"

namespace xpbars {

using TdxBarPaintSubMenuBarEvent = std::function<void(::TObject* sender, gui::TCanvas& canvas, const gui::TRect& r)>;

class TdxBarPopupMenu : public gui::TComponent {
 public:
  // Binds to the owner form's manager, or (owner no form) to the first live manager. Raises
  // EInvalidOperation "There are no TdxBarManagers available" when no manager exists.
  explicit TdxBarPopupMenu(gui::TComponent* owner);
  // Frees the links (an open window with them), the fonts, and leaves the manager's list.
  ~TdxBarPopupMenu() override;
  std::string ClassName() const override { return "TdxBarPopupMenu"; }

  TxpBarManager* BarManager() const { return FBarManager; }
  // Moves the menu to another manager's list; the links take it. Nil is refused (EInvalidOperation)
  // except while the menu is being destroyed.
  void SetBarManager(TxpBarManager* manager);
  TdxBarItemLinks* ItemLinks() const { return FItemLinks.get(); }
  // Copies the links.
  void SetItemLinks(const TdxBarItemLinks* links);
  int BarSize() const { return FBarSize; }
  // Negative values become 0.
  void SetBarSize(int value) { FBarSize = value < 0 ? 0 : value; }
  // The menu's font: a copy of the manager's until the program changes it (then UseOwnFont is set).
  gui::TFont& Font() { return FFont; }
  void SetFont(const gui::TFont& font) { FFont.Assign(&font); }
  bool UseOwnFont() const { return FUseOwnFont; }
  // False takes the manager's font again and drops the own edit font.
  void SetUseOwnFont(bool value);
  // The edit font of the menu's window: its own while UseOwnFont, else the manager's.
  gui::HFONT EditFontHandle();
  // Takes the manager's font (called by the manager when its font changes); nothing with an own one.
  void ManagerFontChanged();

  bool PopupMenuVisible() const { return FPopupMenuVisible; }
  // The open menu window, nil when closed.
  TdxBarSubMenuControl* GetSubMenuControl() const;
  // Opens the menu with its left-top corner at the screen point (nothing when it is open) and,
  // unless DontUseMessageLoop, reads messages until it closes: command and help messages are
  // dropped, the message met after the menu closed stays queued for the loop around, a quit ends
  // the loop and is posted again.
  void Popup(int x, int y);
  // Popup with the owner's rectangle and sizes for this one opening.
  void PopupEx(int x, int y, const gui::TRect* ownerBounds, int ownerHeight, int ownerWidth);

  void Loaded() override;

  bool DontUseMessageLoop = false;
  bool DownDirection = false;
  gui::TNotifyEvent OnCloseUp, OnPopup;
  TdxBarPaintSubMenuBarEvent OnPaintBar;

  // Fires OnPaintBar.
  virtual void DoPaintBar(gui::TCanvas& canvas, const gui::TRect& r);

 protected:
  // The window class for the links: a sub-menu window of the manager.
  virtual TdxBarSubMenuControl* CreateSubMenuControl();

 private:
  void FontChanged();
  TxpBarManager* FBarManager = nullptr;
  int FBarSize = 0;
  gui::TFont FFont;
  std::unique_ptr<gui::TFont> FEditFont;
  std::unique_ptr<TdxBarItemLinks> FItemLinks;
  int FOwnerWidth = 0, FOwnerHeight = 0;
  std::optional<gui::TRect> FOwnerBounds;
  bool FPopupMenuVisible = false;
  bool FUseOwnFont = false;
  bool FFontCopying = false;
  bool FDestroying = false;
};

}  // namespace xpbars
