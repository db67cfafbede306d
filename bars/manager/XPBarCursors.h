// The cursors of item drags and edit-width sizing: "XPDXBARDRAGCURSOR" (1041),
// "XPDXBARDRAGCOPYCURSOR" (1042), "XPDXBARDRAGNODROPCURSOR" (1043), "XPDXBAREDITSIZINGCURSOR"
// (1044) and "XPDXBARDRAGSHORTCUTCURSOR" (1045): cursor files embedded in the runtime's resources
// (made at build time from the pictures in xp/resources/cursors/), kept in the screen's cursor
// table under their numbers.
#pragma once

namespace xpbars {

constexpr int crDxBarDrag = 1041;
constexpr int crDxBarDragCopy = 1042;
constexpr int crDxBarDragNoDrop = 1043;
constexpr int crDxBarEditSizing = 1044;
constexpr int crDxBarDragShortcut = 1045;

// Puts the five cursors into the screen's table (once; later calls do nothing).
void LoadBarCursors();

}  // namespace xpbars
