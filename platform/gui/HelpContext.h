// Help contexts of controls and the application's help routine: a control may carry a help
// context (a number; 0 for none), and the application may install the routine that shows the help
// of a context. Controls without an entry have none; an entry goes with its control when the
// control is freed. Main thread.
#pragma once

#include <functional>

#include "platform/gui/Controls.h"

namespace gui {

// Shows the help of a context; answers whether it did.
using THelpRoutine = std::function<bool(int helpContext)>;

void SetHelpContext(TControl* control, int helpContext);
// 0 for a control without one.
int GetHelpContext(const TControl* control);
// The first help context from the control up through its parents; 0 when none has one.
int FindHelpContext(TControl* control);

// Installs the application's help routine (an empty function removes it).
void SetApplicationHelpRoutine(THelpRoutine routine);
// Runs the routine for the context; false without a routine or when it did not show help.
bool ApplicationHelpContext(int helpContext);

}  // namespace gui
