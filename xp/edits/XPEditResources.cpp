/*
 * Holds the resources the edits have in common: one popup menu, one set of glyph bitmaps and a
 * list of transparent edits served by a message hook. Menu and glyphs sit behind static pointers
 * that are filled on first request and set back to null by FreeEditResources, after which a new
 * request would build them again. A menu click travels from OnClick through RunOnBound to the
 * IEditControl of the menu's PopupComponent. The hook lives as long as the list has entries. List
 * and menu keep plain pointers to edits, so EditDestroyed has to be called before an edit's memory
 * goes.
 */
#include "xp/edits/XPEditResources.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "xp/XPAlphaImageStream.h"
#include "xp/XPLookAndFeel.h"
#include "xp/edits/XPEdits.h"

using namespace gui;

namespace {

// Indexes TMenuParts::Items. kItemCount sizes that array and must stay last; separators have no
// index.
enum TItem { kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll, kItemCount };

struct TMenuParts {
  std::unique_ptr<TPopupMenu> Menu;
  // Points at items created with Menu as their owner, so these pointers are valid only as long as
  // Menu is.
  TMenuItem* Items[kItemCount] = {};
};

// Returns the pointer by reference, so that Menu can store into it and FreeEditResources can reset
// it. Reading it creates nothing.
TMenuParts*& MenuParts() {
  static TMenuParts* parts = nullptr;
  return parts;
}

// Runs the operation on the edit the menu popped up for; nothing for a component without it.
void RunOnBound(HRESULT (IEditControl::*operation)()) {
  TMenuParts* parts = MenuParts();
  if (!parts) return;
  // A cross-cast from the component to its interface base; it gives null when no component is set
  // or the component has no such base.
  auto* unknown = dynamic_cast<IInterface*>(parts->Menu->PopupComponent);
  void* edit = nullptr;
  if (!unknown || Failed(unknown->QueryInterface(IID_IEditControl, &edit)) || !edit) return;
  (static_cast<IEditControl*>(edit)->*operation)();
}

TMenuParts& Menu() {
  TMenuParts*& parts = MenuParts();
  if (parts) return *parts;
  // The menu is built in a local owner and published only when complete, so an exception midway
  // frees it and the next call starts afresh.
  auto fresh = std::make_unique<TMenuParts>();
  fresh->Menu = std::make_unique<TPopupMenu>(nullptr);
  struct TEntry {
    const char* caption;
    int item;
    HRESULT (IEditControl::*operation)();
  } entries[] = {{"&Undo", kUndo, &IEditControl::Undo},
                 {"-", -1, nullptr},
                 {"Cu&t", kCut, &IEditControl::CutToClipboard},
                 {"&Copy", kCopy, &IEditControl::CopyToClipboard},
                 {"&Paste", kPaste, &IEditControl::PasteFromClipboard},
                 {"&Delete", kDelete, &IEditControl::DeleteSelection},
                 {"-", -1, nullptr},
                 {"Select &All", kSelectAll, &IEditControl::SelectAll}};
  for (const TEntry& e : entries) {
    auto* item = new TMenuItem(fresh->Menu.get());
    item->SetCaption(e.caption);
    if (e.operation) {
      // The handler captures its own copy, because the entries array is gone by the time an item
      // is clicked.
      auto operation = e.operation;
      item->OnClick = [operation](::TObject*) { RunOnBound(operation); };
      fresh->Items[e.item] = item;
    }
    fresh->Menu->Items()->Add(item);
  }
  parts = fresh.release();
  return *parts;
}

// ---- Bitmaps ----

enum TGlyph { kComboButton, kComboGlyph, kEllipsis, kDirectory, kFileName, kGlyphCount };

struct TGlyphs {
  std::unique_ptr<TBitmap> Bitmaps[kGlyphCount];
};

TGlyphs*& LoadedGlyphs() {
  static TGlyphs* glyphs = nullptr;
  return glyphs;
}

// The first request loads the whole set, so the look in force at that moment decides the combo
// glyph until FreeEditResources. The names must follow the order of TGlyph. The bitmaps stay owned
// here; callers only borrow them.
TBitmap* Glyph(TGlyph which) {
  TGlyphs*& glyphs = LoadedGlyphs();
  if (!glyphs) {
    auto fresh = std::make_unique<TGlyphs>();
    const char* names[kGlyphCount] = {"XPCOMBOBUTTON", GetLookAndFeelMode() != TLookAndFeelMode::lmClassic ? "XPCOMBO" : "STDCOMBO", "XPELLIPSIS",
                                      "XPDIR", "XPFILENAME"};
    for (int i = 0; i < kGlyphCount; ++i) {
      fresh->Bitmaps[i] = std::make_unique<TBitmap>();
      fresh->Bitmaps[i]->LoadFromResourceName(ControlLibraryResourceModule(), names[i]);
    }
    glyphs = fresh.release();
  }
  return glyphs->Bitmaps[which].get();
}

// ---- Transparent edits ----

std::vector<TCustomXPEdit*>& Register() {
  static std::vector<TCustomXPEdit*> edits;
  return edits;
}
HHOOK gHook = nullptr;

// Tests the control's type and its Transparent flag; the register itself is not consulted.
bool IsRegisteredTransparent(TControl* control) {
  auto* edit = dynamic_cast<TCustomXPEdit*>(control);
  return edit && edit->Transparent();
}

LRESULT CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  // The other hooks run first, and their result is returned on every path: this hook only watches.
  const LRESULT result = CallNextHookEx(gHook, code, wParam, lParam);
  if (code != HC_ACTION) return result;
  const auto* cwp = reinterpret_cast<const TCwpStruct*>(lParam);
  // Not WM_PAINT: the layer paints a dirty area with every window over it, the edit included, and
  // repainting the edit from another window's paint would dirty that area again without end.
  const bool interesting = cwp->message == WM_SIZE || (cwp->message > 0xBC00 && cwp->message < 0xBDF4);
  if (!interesting) return result;
  TWinControl* source = FindControl(cwp->hwnd);
  // Messages of transparent edits are left out, so two overlapping ones cannot keep invalidating
  // each other.
  if (!source || IsRegisteredTransparent(source)) return result;
  TRect sourceRect;
  GetWindowRect(cwp->hwnd, sourceRect);
  // Walks a copy, so a change to the register during the loop does not invalidate the iteration.
  const std::vector<TCustomXPEdit*> edits = Register();
  for (TCustomXPEdit* edit : edits) {
    if (!edit->HandleAllocated() || !edit->Transparent()) continue;
    // Lets through siblings with the same owner, and the owner itself, such as the form the edit
    // belongs to.
    if (source->Owner() != edit->Owner() && source != edit->Owner()) continue;
    TRect editRect, both;
    GetWindowRect(edit->Handle(), editRect);
    // Only the edit's own window: its full repaint would repaint the siblings over it again, and
    // they would bring the hook back here.
    if (IntersectRect(both, sourceRect, editRect)) InvalidateRect(edit->Handle(), nullptr, false);
  }
  return result;
}

}  // namespace

TPopupMenu* TXPEditResourceManager::StandardEditPopupMenu() { return Menu().Menu.get(); }
TMenuItem* TXPEditResourceManager::MenuItemUndo() { return Menu().Items[kUndo]; }
TMenuItem* TXPEditResourceManager::MenuItemCut() { return Menu().Items[kCut]; }
TMenuItem* TXPEditResourceManager::MenuItemCopy() { return Menu().Items[kCopy]; }
TMenuItem* TXPEditResourceManager::MenuItemPaste() { return Menu().Items[kPaste]; }
TMenuItem* TXPEditResourceManager::MenuItemDelete() { return Menu().Items[kDelete]; }
TMenuItem* TXPEditResourceManager::MenuItemSelectAll() { return Menu().Items[kSelectAll]; }

TBitmap* TXPEditResourceManager::ComboButton() { return Glyph(kComboButton); }
TBitmap* TXPEditResourceManager::ComboButtonGlyph() { return Glyph(kComboGlyph); }
TBitmap* TXPEditResourceManager::EllipsisGlyph() { return Glyph(kEllipsis); }
TBitmap* TXPEditResourceManager::DirectoryGlyph() { return Glyph(kDirectory); }
TBitmap* TXPEditResourceManager::FileNameGlyph() { return Glyph(kFileName); }

void TXPEditResourceManager::AddTransparentEdit(TCustomXPEdit* edit) {
  auto& edits = Register();
  // An edit is listed once however often it is added, so a single removal is enough.
  if (std::find(edits.begin(), edits.end(), edit) != edits.end()) return;
  edits.push_back(edit);
  if (!gHook) gHook = SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHook);
}

void TXPEditResourceManager::RemoveTransparentEdit(TCustomXPEdit* edit) {
  auto& edits = Register();
  // Removing an edit that was not listed is harmless; the hook goes as soon as the list is empty.
  std::erase(edits, edit);
  if (edits.empty() && gHook) {
    UnhookWindowsHookEx(gHook);
    gHook = nullptr;
  }
}

void TXPEditResourceManager::EditDestroyed(TCustomXPEdit* edit) {
  RemoveTransparentEdit(edit);
  // Looks at the menu only if it exists, so destroying an edit never builds one.
  if (TMenuParts* parts = MenuParts(); parts && parts->Menu->PopupComponent == edit) parts->Menu->PopupComponent = nullptr;
}

int TXPEditResourceManager::TransparentEditCount() { return static_cast<int>(Register().size()); }
bool TXPEditResourceManager::HookInstalled() { return gHook != nullptr; }

void FreeEditResources() {
  // The hook goes first, as its procedure reads the register.
  if (gHook) {
    UnhookWindowsHookEx(gHook);
    gHook = nullptr;
  }
  Register().clear();
  delete LoadedGlyphs();
  // Without the reset to null, the next request would hand out a deleted bitmap.
  LoadedGlyphs() = nullptr;
  delete MenuParts();
  MenuParts() = nullptr;
}
