// The context menus of panel frames and sections as plain descriptions (caption, enabled, tick,
// action, sub-items), built by the frame and the sections and shown through a bar manager's popup
// menu. Building apart from showing lets the menus be checked without opening a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

struct TPanelMenuItem {
  std::string Caption;
  bool Enabled = true;
  bool CheckItem = false;
  bool Checked = false;
  std::function<void()> OnClick;
  std::vector<TPanelMenuItem> Items;  // a sub-menu when not empty
};

struct TPanelMenu {
  std::vector<TPanelMenuItem> Items;
  // The item of that caption (sub-menus searched too); nil when none.
  const TPanelMenuItem* Find(const std::string& caption) const;
};

namespace xpbars {
class TxpBarManager;
}

// Shows the menu as a popup menu of the manager at the screen point (downwards, leaving `exclude`
// free when given) and returns when it closes; an item's action runs after the menu closed.
void PopupPanelMenu(xpbars::TxpBarManager* manager, const TPanelMenu& menu, TPoint screenPoint,
                    const TRect* exclude);
