// The control-inserted event of the class library: raised after TWinControl::InsertControl has put
// a control into its new parent (its parent set, its window placed, its alignment done), for code
// that brings every control added to a form in line with the form's look. One handler for the
// process; main thread.
#pragma once

#include <functional>

namespace gui {

class TControl;

using TControlInsertedEvent = std::function<void(TControl* control)>;

// Installs the handler (an empty one removes it) and answers the one it replaces.
TControlInsertedEvent SetControlInsertedEvent(TControlInsertedEvent handler);

namespace detail {
// Runs the handler for the control; called at the end of InsertControl.
void RaiseControlInserted(TControl* control);
}  // namespace detail

}  // namespace gui
