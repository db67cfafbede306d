// TMemo: the class library's plain multi-line text control. It keeps its text as lines, shows
// them from a first visible line (and, without word wrap, from a horizontal offset), and lets the
// user move a caret and type unless it is read-only. Ctrl+A selects everything, Ctrl+C copies the
// selection to the clipboard (Ctrl+X and Ctrl+V cut and paste when editable). An editable memo
// wants every key (Enter makes a new line); a read-only one leaves Enter, Tab and Escape to the
// form. Any change by the user sets Modified; SetText clears it. Scroll bars are not drawn: the
// wheel, the arrows and the page keys scroll.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Controls.h"

namespace gui {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TCustomControl {
 public:
  explicit TMemo(TComponent* owner);
  std::string ClassName() const override { return "TMemo"; }

  // The lines joined by CR LF.
  std::string Text() const;
  // Splits at CR LF, CR or LF; caret to the start, nothing selected, not modified.
  void SetText(std::string_view text) override;
  const std::vector<std::string>& Lines() const { return FLines; }
  int LineCount() const { return static_cast<int>(FLines.size()); }

  bool ReadOnly = false;
  TScrollStyle ScrollBars = TScrollStyle::ssNone;
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  // The caret as line and byte offset in that line (always at a character's start).
  int CaretLine() const { return FCaretLine; }
  int CaretColumn() const { return FCaretColumn; }
  void SetCaret(int line, int column);
  // The selection: everything or nothing.
  bool AllSelected() const { return FAllSelected; }
  void SelectAll();
  std::string SelText() const { return FAllSelected ? Text() : std::string(); }
  // The first line shown.
  int TopLine() const { return FTopLine; }
  void SetTopLine(int line);

  // Inserts text at the caret (replacing the selection) as typing does.
  void InsertText(std::string_view text);

 protected:
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Dispatch(TMessage& msg) override;

 private:
  int LineHeight();
  int VisibleLines();
  void DeleteSelection();
  void Backspace();
  void DeleteForward();
  void MoveCaret(int lines, int characters);
  void KeepCaretVisible();
  void Changed();

  std::vector<std::string> FLines{std::string()};
  bool FWordWrap = true;
  bool FModified = false;
  bool FAllSelected = false;
  int FCaretLine = 0;
  int FCaretColumn = 0;
  int FTopLine = 0;
  int FLeftOffset = 0;  // pixels, without word wrap
};

}  // namespace gui
