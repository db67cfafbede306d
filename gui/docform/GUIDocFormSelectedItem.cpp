// The status text of the bar item the user selects in the document window's bars.
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarItems.h"
#include "gui/commands/PLControls.h"
#include "gui/docform/GUIDocForm.h"

std::string SelectedItemStatusText(xpbars::TdxBarItemControl* control) {
  xpbars::TxpBarItem* item = control ? control->Item() : nullptr;
  auto* action = item ? dynamic_cast<TCustomServerAction*>(item->GetAction()) : nullptr;
  if (!action || !action->ProcessLauncher()) return "Idle state - ready for command";
  return action->ProcessLauncher()->Description;
}
