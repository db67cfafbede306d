// The window of a drop-down menu: one column of item rows (or a grid of buttons) placed on the
// monitor next to the item it was opened from, flipped or cut when there is no room, scrolled by
// hovering its arrow rows (80 ms a step), closed level by level by Escape, Left and the 400 ms
// delay, or all at once.
#pragma once

#include <functional>
#include <vector>

#include "bars/manager/XPBarControls.h"

namespace xpbars {

class TdxBarSubItemControl;
class TdxBarButtonControl;

enum TXDirection { xdLeft, xdRight };
enum TYDirection { ydTop, ydBottom };

class TdxBarSubMenuControl : public TCustomdxBarControl {
 public:
  // A new menu opens to the right and downwards.
  TdxBarSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links);
  // Frees an open child menu and leaves the parent bar.
  ~TdxBarSubMenuControl() override;
  std::string ClassName() const override { return "TdxBarSubMenuControl"; }

  TxpBar* Bar() const override;
  bool IsMenuWindow() const override { return true; }
  TdxBarDrawMode DrawMode() const override;
  bool JoinsChildShadow() const override { return false; }
  bool CanCustomizeItems() const override;
  bool CanShowShadow() const override;
  gui::HFONT GetEditFontHandle() const override;
  void CalcMetrics() override;

  // ---- Opening ----
  // The requested left-top corner and the owner's width (menus opened sideways) or height
  // (menus opened downwards).
  void SetOwnerPlace(int left, int top, int ownerWidth, int ownerHeight);
  TdxBarSubItemControl* SubItem() const { return FSubItem; }
  // The drop-down button that opened this menu (told when the menu closes), nil when none.
  TdxBarButtonControl* DropDownButton = nullptr;
  void SetSubItem(TdxBarSubItemControl* control) { FSubItem = control; }
  // Fires OnPopup and shows the window without activating it.
  void Show();
  // Once only: takes the window down and frees the menu (with its link collection's help).
  void Hide();
  bool Hiding() const { return FHiding; }
  void HideAll() override;
  void RepaintBar() override;
  void SetSelectedItem(TdxBarItemControl* control) override;

  // ---- Layout and scrolling ----
  // The window size the items need (height unlimited).
  virtual gui::TSize CalcSize();
  void LayoutItems() override;
  int TopIndex() const { return FTopIndex; }
  bool CanScrollUp() const { return FTopIndex > 0; }
  bool CanScrollDown() const { return FCanScrollDown; }
  bool Scrolling() const { return FScrollTimerID != 0; }
  // The arrow rows in client coordinates (empty when not shown).
  gui::TRect UpArrowRect() const { return FUpArrowRect; }
  gui::TRect DownArrowRect() const { return FDownArrowRect; }
  TXDirection XDirection = xdRight;
  TYDirection YDirection = ydBottom;
  bool DownDirection = false;
  bool DisplayOnlyButtons = false;
  int ColumnCount = 3;
  gui::HWND ParentWnd = nullptr;
  gui::TNotifyEvent OnCloseUp, OnPopup;
  // The side band of a popup menu's window: its width left of the items, and what paints it.
  void SetBarSize(int value) { FBarSize = value < 0 ? 0 : value; }
  std::function<void(gui::TCanvas& canvas, const gui::TRect& r)> PaintBar;

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint() override;
  void WndProc(gui::TMessage& msg) override;
  void DrawItem(TdxBarItemControl* control, gui::HDC dc) override;
  void DoKeyDown(gui::WORD key) override;
  void DoMouseMove(gui::TPoint clientPoint) override;
  void DoLButtonDown(gui::TPoint clientPoint, gui::TShiftState shift) override;
  void UpdateFont() override;
  // Outside customising the links of container items are spliced in after their container's
  // link (which may leave meanwhile) and taken out again, last first, with the controls.
  void CreateControls() override;
  void DestroyControls() override;
  void RemoveListedLinks();

 private:
  // Lays the links out for a client size; `limited` stops at the client height.
  int Layout(int clientWidth, int clientHeight, bool limited);
  int LayoutButtons(int clientWidth);
  // Places the window on the monitor (flips and cuts) and sets its bounds.
  void Place();
  // During an item drag of one of its links the native window outlives the menu (see the .cpp).
  void KeepWindowForItemDrag();
  void StartScroll(bool down);
  void ScrollTick();
  void StopScroll();
  void ScrollIntoView(TdxBarItemLink* link);
  TdxBarSubItemControl* FSubItem = nullptr;
  int FNormalItemHeight = 20;
  int FLayoutWidest = 0;
  int FOnShowLeft = 0, FOnShowTop = 0;
  int FOwnerWidth = 0, FOwnerHeight = 0;
  gui::UINT_PTR FScrollTimerID = 0;
  bool FScrollDown = false;
  int FTopIndex = 0;
  bool FCanScrollDown = false;
  gui::TRect FUpArrowRect, FDownArrowRect;
  int FBarSize = 0;
  bool FHiding = false;
  // The container links spliced out at their index (`Removed`: taken out of the collection).
  struct TSavedItemLink {
    int Index;
    TdxBarItemLink* Link;
    bool Removed;
  };
  std::vector<TSavedItemLink> FSavedItemLinks;
  bool FExpanded = false;
  bool FExpanding = false;
};

}  // namespace xpbars
