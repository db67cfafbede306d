// Module routines that the bar windows and item controls use: windows and forms of handles, menu
// chains, the window under a point, captions without access marks, work areas, the mouse and
// shift state, and pending paints.
#pragma once

#include <string>
#include <string_view>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Forms.h"

namespace xpbars {

// The form whose window the handle is or lies in; nil when none.
gui::TCustomForm* FormOfHandle(gui::HWND handle);
// The root bar window of a menu chain: parent bars followed up to the top.
TCustomdxBarControl* RootBarControl(TCustomdxBarControl* bar);
// Whether `ancestor` is `hwnd` or one of its parents or owners.
bool IsAncestorWindow(gui::HWND ancestor, gui::HWND hwnd);
// The deepest visible child window under a screen point (the top-level window itself when no
// child is there); nil outside the program's windows.
gui::HWND DeepestVisibleWindowAt(gui::TPoint screenPoint);
// The caption without its "&" marks: of a doubled "&&" one stays, and a final "&" stays.
std::string RemoveAmpersands(std::string_view caption);
// The work area of the monitor holding the point; the desktop's work area without monitor facts.
gui::TRect WorkAreaAt(gui::TPoint p);
// The union of the monitors' work areas.
gui::TRect DesktopWorkArea();
// The primary and secondary buttons, honouring swapped buttons.
bool PrimaryButtonDown();
bool SecondaryButtonDown();
gui::TShiftState CurrentShiftState();
// Dispatches the pending paint messages (of one window, or of the thread with nil) at once; a
// WM_QUIT met on the way is posted again.
void ProcessPaintMessages(gui::HWND hwnd = nullptr);

}  // namespace xpbars
