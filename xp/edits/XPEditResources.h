// What all own-drawn edits share, process-wide, each part made on first use: the standard context
// menu ("&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"), whose items call
// the edit operations (IEditControl) of the component the menu popped up for and do nothing for one
// without them; the button-edit glyphs; and the register of transparent edits with the thread
// message hook that repaints them when something under them repaints.
//
// Glyph bitmaps hold two frames side by side (enabled left, disabled right); their bottom-left
// pixel is the transparent colour:
//   ComboButton       "XPCOMBOBUTTON"  15 x 64: four 15 x 16 faces stacked (normal, hot, pressed, disabled)
//   ComboButtonGlyph  "XPCOMBO" 20 x 7 in the library's own look, else "STDCOMBO" 18 x 5
//   EllipsisGlyph     "XPELLIPSIS"     20 x 4
//   DirectoryGlyph    "XPDIR"          24 x 11
//   FileNameGlyph     "XPFILENAME"     24 x 11
// FreeEditResources (the library's end) removes the hook and frees the register, bitmaps and menu.
// Main thread.
#pragma once

#include "platform/gui/Menus.h"

class TCustomXPEdit;

class TXPEditResourceManager {
 public:
  static gui::TPopupMenu* StandardEditPopupMenu();
  static gui::TMenuItem* MenuItemUndo();
  static gui::TMenuItem* MenuItemCut();
  static gui::TMenuItem* MenuItemCopy();
  static gui::TMenuItem* MenuItemPaste();
  static gui::TMenuItem* MenuItemDelete();
  static gui::TMenuItem* MenuItemSelectAll();

  static gui::TBitmap* ComboButton();
  static gui::TBitmap* ComboButtonGlyph();
  static gui::TBitmap* EllipsisGlyph();
  static gui::TBitmap* DirectoryGlyph();
  static gui::TBitmap* FileNameGlyph();

  // The first entry installs a WH_CALLWNDPROC hook on the calling thread, the removal of the last
  // removes it. For WM_SIZE and the reflected notifications of a window that belongs to a control
  // other than a transparent edit, the hook repaints every registered transparent edit with a
  // window that has the same owner as that control (or is owned by it) and overlaps it on the
  // screen. (A window's paint needs no hook: the layer paints the edit over it in the same pass.)
  static void AddTransparentEdit(TCustomXPEdit* edit);
  static void RemoveTransparentEdit(TCustomXPEdit* edit);
  // An edit goes: it leaves the register and the standard menu forgets it as its component.
  static void EditDestroyed(TCustomXPEdit* edit);
  static int TransparentEditCount();
  static bool HookInstalled();
};

void FreeEditResources();
