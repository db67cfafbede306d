// The keys and characters of the own-drawn edits.
#include "xp/edits/XPEditInput.h"

#include "base/RT_Text.h"
#include "platform/gui/TextInput.h"

using namespace gui;

void RunFlaggedEditStep(bool& inTextChanging, const std::function<void()>& step) {
  inTextChanging = true;
  try {
    step();
  } catch (...) {
    inTextChanging = false;
    throw;
  }
  inTextChanging = false;
}

// Positions go out unclamped: Left at 0 asks for -1, and Right at the end asks for one past the
// length. The receiver has to clamp them, as TXPEditModel::SetCaretPosition does.
void XPEditKeyDown(TXPEditModel& model, IXPEditCommands& edit, WORD key, TShiftState shift) {
  const bool ctrl = shift.Contains(ssCtrl), alt = shift.Contains(ssAlt), sh = shift.Contains(ssShift);
  switch (key) {
    case VK_HOME: edit.EditMoveCaret(0); break;
    case VK_END: edit.EditMoveCaret(model.Length()); break;
    case VK_LEFT: edit.EditMoveCaret(ctrl ? model.WordLeft(model.CaretPos()) : model.CaretPos() - 1); break;
    case VK_RIGHT: edit.EditMoveCaret(ctrl ? model.WordRight(model.CaretPos()) : model.CaretPos() + 1); break;
    case VK_DELETE:
      // The modifiers must match exactly, so Ctrl+Delete does nothing here.
      if (!ctrl && !alt && !sh) edit.EditStep([&] { model.DeleteKey(); });
      else if (sh && !ctrl && !alt) edit.EditCut();
      break;
    case VK_INSERT:
      if (sh && !ctrl && !alt) edit.EditPaste();
      else if (ctrl && !sh && !alt) edit.EditCopy();
      break;
    case VK_BACK:
      // Plain Backspace is left out because KeyPress acts on it as character 8; handling it here
      // too would delete twice.
      if (alt && !ctrl && !sh) edit.EditUndo();
      break;
    default: break;
  }
}

void TXPEditCharInput::ReadComposition(HWND hwnd, LPARAM flags) {
  if (!(flags & GCS_RESULTSTR)) return;
  HIMC context = ImmGetContext(hwnd);
  if (!context) return;
  // The first call, without a buffer, only asks for the size in bytes. UTF-16 takes two bytes per
  // unit, so 6 bytes make 3 units.
  const LONG bytes = ImmGetCompositionString(context, static_cast<DWORD>(GCS_RESULTSTR), nullptr, 0);
  if (bytes > 0) {
    std::u16string units(static_cast<std::size_t>(bytes) / 2, u'\0');
    ImmGetCompositionString(context, static_cast<DWORD>(GCS_RESULTSTR), units.data(), static_cast<DWORD>(bytes));
    FImeStr = Utf8ToUtf32(Utf16ToUtf8(units));
    // Kept in bytes, which is why KeyPress takes off 2 for each arriving unit.
    FImeCount = bytes;
  }
  ImmReleaseContext(hwnd, context);
}

void TXPEditCharInput::KeyPress(TXPEditModel& model, IXPEditCommands& edit, char16_t& key) {
  const char16_t unit = key;
  if (FImeCount > 0) {
    // A committed input-method text arrives as one character per unit: it is inserted whole with
    // the last of them.
    FImeCount -= 2;
    if (FImeCount <= 0) {
      FImeCount = 0;
      if (!FImeStr.empty()) {
        // The text leaves the member before the step runs, so a step that raises cannot leave it
        // behind to be inserted later.
        const std::u32string text = std::move(FImeStr);
        FImeStr.clear();
        edit.EditStep([&] { model.InsertText32(text); });
      }
    }
    key = 0;
    return;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    FPendingHighSurrogate = unit;
    key = 0;
    return;
  }
  char32_t c = unit;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (!FPendingHighSurrogate) {
      key = 0;
      return;
    }
    // Each half carries 10 bits: D83D and DE00 give 10000 + F400 + 200 = 1F600 (hexadecimal).
    c = 0x10000 + ((static_cast<char32_t>(FPendingHighSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
  }
  // A waiting first half is dropped here when an ordinary character follows it instead of the
  // second half.
  FPendingHighSurrogate = 0;
  if (c >= 32) {
    edit.EditStep([&] { model.InsertText32(std::u32string(1, c)); });
    return;
  }
  switch (c) {
    case 3: edit.EditCopy(); break;  // Ctrl+C
    case 8: edit.EditStep([&] { model.Backspace(); }); break;
    case 22: edit.EditPaste(); break;  // Ctrl+V
    case 24: edit.EditCut(); break;    // Ctrl+X
    case 26: edit.EditUndo(); break;   // Ctrl+Z
    default: break;                    // Tab, Enter, Escape, Ctrl+A: nothing here
  }
}
