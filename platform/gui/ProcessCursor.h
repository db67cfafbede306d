// The one cursor the program shows over all of its windows, chosen by a cursor identifier: the
// system's own identifiers (IDC_ARROW and the rest) and the layer's identifiers of the framework's
// drag, split, busy and hand cursors. An identifier the layer does not know hides the pointer.
// Besides it, the pointer's position can be set (GetCursorPos reads it back), which makes the window
// under the pointer take the shown cursor again. Main thread only.
#pragma once

#include <cstdint>

#include "platform/gui/Winapi.h"

namespace gui {

// System cursor identifiers.
constexpr int32_t IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
                  IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643,
                  IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648,
                  IDC_APPSTARTING = 32650, IDC_HELP = 32651;
// The layer's own cursors of the framework's meaning.
constexpr int32_t IDC_HANDPOINT = 32761, IDC_SQLWAIT = 32762, IDC_MULTIDRAG = 32763, IDC_VSPLIT = 32764,
                  IDC_HSPLIT = 32765, IDC_DRAG = 32766, IDC_NODROP = 32767;

// Shows the cursor of the identifier over every window of the program (0, or an identifier the
// layer does not know: no pointer).
void SetProcessCursor(int32_t cursorId);
// The identifier last shown; IDC_ARROW before any call. For tests and diagnostics.
int32_t ProcessCursor();
// Whether the identifier names a cursor the layer can show.
bool IsKnownCursor(int32_t cursorId);
// Moves the pointer to the screen position (GetCursorPos reads it back).
BOOL SetCursorPos(int x, int y);

}  // namespace gui
