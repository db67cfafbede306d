// The cursors of item drags and edit-width sizing: "XPDXBARDRAGCURSOR" (1041),
// "XPDXBARDRAGCOPYCURSOR" (1042), "XPDXBARDRAGNODROPCURSOR" (1043), "XPDXBAREDITSIZINGCURSOR"
// (1044) and "XPDXBARDRAGSHORTCUTCURSOR" (1045), made by this module from 32 x 32 pictures with
// their hot spots and kept in the screen's cursor table under their numbers.
#pragma once

#include <string_view>

#include "platform/gui/Winapi.h"

namespace xpbars {

constexpr int crDxBarDrag = 1041;
constexpr int crDxBarDragCopy = 1042;
constexpr int crDxBarDragNoDrop = 1043;
constexpr int crDxBarEditSizing = 1044;
constexpr int crDxBarDragShortcut = 1045;

// Makes the cursor of that name; raises an error naming it for an unknown name.
gui::HCURSOR MakeBarCursor(std::string_view name);
// Puts the five cursors into the screen's table (once; later calls do nothing).
void LoadBarCursors();

}  // namespace xpbars
