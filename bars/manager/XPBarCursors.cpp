/*
 * Registers the five drag and edit-sizing cursors, loaded by resource name, in the global Screen
 * under their crDxBar indices, once per process.
 */
#include "bars/manager/XPBarCursors.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"

namespace xpbars {

void LoadBarCursors() {
  static bool loaded = false;
  // Without a Screen the flag stays false, so a call made too early does nothing and a later one
  // still loads.
  if (loaded || !gui::Screen) return;
  loaded = true;
  const struct {
    const char* Name;
    int Index;
  } cursors[] = {{"XPDXBARDRAGCURSOR", crDxBarDrag},
                 {"XPDXBARDRAGCOPYCURSOR", crDxBarDragCopy},
                 {"XPDXBARDRAGNODROPCURSOR", crDxBarDragNoDrop},
                 {"XPDXBAREDITSIZINGCURSOR", crDxBarEditSizing},
                 {"XPDXBARDRAGSHORTCUTCURSOR", crDxBarDragShortcut}};
  for (const auto& c : cursors) gui::Screen->SetCursors(c.Index, gui::LoadCursorResource(nullptr, c.Name));
}

}  // namespace xpbars
