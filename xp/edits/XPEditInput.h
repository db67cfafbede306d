// The keys and characters that every own-drawn edit handles alike over its window-free model
// (xp/edits/XPEditModel.h): caret movement, Delete, Insert and Alt+Backspace; and typed characters
// with the input method's committed text, surrogate pairs joined into one character (a lone
// surrogate is dropped) and the clipboard's control characters. The edit window (XPEdits.h) and
// the in-place edit (XPDXEdits.h) run them, each on its own base class.
#pragma once

#include <functional>
#include <string>

#include "platform/gui/Controls.h"
#include "xp/edits/XPEditModel.h"

// What the steps ask of the edit.
class IXPEditCommands {
 public:
  virtual ~IXPEditCommands() = default;
  // Moves the caret (extending the selection the edit's way).
  virtual void EditMoveCaret(int position) = 0;
  // Runs an editing step of the model as the edit's own (its change notification follows).
  virtual void EditStep(const std::function<void()>& step) = 0;
  virtual void EditCopy() = 0;
  virtual void EditCut() = 0;
  virtual void EditPaste() = 0;
  virtual void EditUndo() = 0;
};

// Runs an editing step with the edit's "changing the text itself" flag raised (cleared again also
// when the step raises).
void RunFlaggedEditStep(bool& inTextChanging, const std::function<void()>& step);

// Home, End, Left, Right (with Ctrl by words), Delete (with Shift: cut), Insert with Shift (paste)
// or Ctrl (copy), Alt+Backspace (undo). Other keys are left alone.
void XPEditKeyDown(TXPEditModel& model, IXPEditCommands& edit, gui::WORD key, gui::TShiftState shift);

// The character input of one edit.
class TXPEditCharInput {
 public:
  // WM_IME_COMPOSITION with a result: reads the committed text of the window's input context; the
  // characters that follow for it are taken as that text, inserted whole with the last of them.
  void ReadComposition(gui::HWND hwnd, gui::LPARAM flags);
  // A typed character: inserted, joined, or run as a control character; `key` becomes 0 when the
  // character was taken.
  void KeyPress(TXPEditModel& model, IXPEditCommands& edit, char16_t& key);

 private:
  int FImeCount = 0;
  std::u32string FImeStr;
  char16_t FPendingHighSurrogate = 0;
};
