// The classic application menu: a sub-menu item whose drop-down window lays its links out in
// columns (a link whose Tag is above 0 starts a new one), paints a light left section and a grey
// right one, and whose items cannot be customised; large buttons fill the left column and
// right-hand buttons the others. The three item classes are registered with their controls when the
// module starts. The menu's search box comes with the search.
#pragma once

#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarSubItems.h"
#include "bars/manager/XPBarSubMenu.h"
#include "bars/manager/XPItemControls.h"

namespace xpbars {

class TxpZebMenu : public TxpBarSubItem {
 public:
  explicit TxpZebMenu(gui::TComponent* owner) : TxpBarSubItem(owner) {}
  std::string ClassName() const override { return "TxpZebMenu"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  TdxBarSubMenuControl* CreateSubMenuControl(TxpBarManager* manager, TdxBarItemLinks* links) override;
};

class TZebMenuControl : public TdxBarSubMenuControl {
 public:
  // The distance between two columns, the first row of a later column, the room after each item
  // of a later column, and what the menu adds to its columns' width.
  static constexpr int kColumnGap = 5;
  static constexpr int kLaterColumnTop = 11;
  static constexpr int kLaterColumnItemGap = 10;
  static constexpr int kExtraWidth = 7;
  static constexpr TColor kLeftSectionColor = 15790320;
  static constexpr TColor kRightSectionColor = 14540253;

  using TdxBarSubMenuControl::TdxBarSubMenuControl;
  std::string ClassName() const override { return "TZebMenuControl"; }
  bool CanCustomizeItems() const override { return false; }
  gui::TSize CalcSize() override;
  void LayoutItems() override;
  // Where the second column starts (0 with one column) and how wide the first is.
  int SecondColumnX() const { return FSecondColumnX; }
  int FirstColumnWidth() const { return FFirstColumnWidth; }

 protected:
  void Paint() override;

 private:
  // Places every visible link; answers the size the columns need.
  gui::TSize LayoutColumns();
  int FSecondColumnX = 0;
  int FFirstColumnWidth = 0;
};

// A button of the left column: its large image and caption.
class TxpBarLargeButton : public TxpBarButton {
 public:
  explicit TxpBarLargeButton(gui::TComponent* owner) : TxpBarButton(owner) {}
  std::string ClassName() const override { return "TxpBarLargeButton"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
};

class TxpBarLargeButtonControl : public TdxBarButtonControl {
 public:
  using TdxBarButtonControl::TdxBarButtonControl;
  std::string ClassName() const { return "TxpBarLargeButtonControl"; }
  int GetWidth() override;
  // The large images' height + 6.
  int GetHeight() override;
  void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) override;
};

// A button of the right-hand columns: its caption only.
class TxpMenuRightButton : public TxpBarButton {
 public:
  explicit TxpMenuRightButton(gui::TComponent* owner) : TxpBarButton(owner) {}
  std::string ClassName() const override { return "TxpMenuRightButton"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
};

class TxpMenuRightButtonControl : public TdxBarButtonControl {
 public:
  static constexpr int kTextMargin = 8;
  using TdxBarButtonControl::TdxBarButtonControl;
  std::string ClassName() const { return "TxpMenuRightButtonControl"; }
  // The caption (without "&") and twice the text margin, the shortcut text and one margin - 6
  // with a shortcut, + 3.
  int GetWidth() override;
  void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) override;
};

// Registers the three item classes with their controls (also done when the module starts).
void RegisterZebMenuItems();

}  // namespace xpbars
