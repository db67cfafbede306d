/*
 * Edits UTF-8 text held as a vector of lines that keeps at least one entry, with the caret stored
 * as a line and a byte offset. Input arrives in KeyDown, KeyPress and MouseDown. InsertText,
 * Backspace and DeleteForward change the lines and the caret first and then call Changed, which
 * marks the text as modified, scrolls and repaints. Caret moves end in SetCaret, which clamps to
 * the text and to a character's start. The selection is one flag for the whole text, so an edit
 * made while it is set starts by emptying everything.
 */
#include "platform/gui/Memo.h"

#include <algorithm>

#include "base/RT_Text.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

namespace gui {

namespace {

constexpr int kMemoMargin = 2;

// The byte offset of the character before / after `at` in a UTF-8 line.
int PreviousCharacter(const std::string& line, int at) {
  // Steps back one byte and then to the start of the character found there. For a two-byte
  // character ending at offset 2, byte 1 lies inside it and the result is 0.
  if (at <= 0) return 0;
  return static_cast<int>(Utf8BoundaryBefore(line, static_cast<std::size_t>(at - 1)));
}

int NextCharacter(const std::string& line, int at) {
  const int size = static_cast<int>(line.size());
  if (at >= size) return size;
  return static_cast<int>(Utf8BoundaryAfter(line, static_cast<std::size_t>(at + 1)));
}

}  // namespace

TMemo::TMemo(TComponent* owner) : TCustomControl(owner) {
  TabStop = true;
  SetBounds(0, 0, 185, 89);
}

std::string TMemo::Text() const {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    // The break goes between lines, not after the last one, so SetText splits the result into the
    // same lines again.
    if (i) text += "\r\n";
    text += FLines[i];
  }
  return text;
}

void TMemo::SetText(std::string_view text) {
  FLines.clear();
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      FLines.push_back(line);
      line.clear();
      // CR LF is one break, so its LF is skipped here; otherwise each such pair would add an empty
      // line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // The rest is pushed even when empty: "a" followed by CR LF gives two lines, and an empty text
  // gives one. The other methods rely on FLines never being empty.
  FLines.push_back(line);
  FCaretLine = FCaretColumn = FTopLine = FLeftOffset = 0;
  FAllSelected = false;
  FModified = false;
  Invalidate();
}

void TMemo::SetWordWrap(bool value) {
  FWordWrap = value;
  // The horizontal offset belongs to the unwrapped view, so either mode starts again at the left
  // edge.
  FLeftOffset = 0;
  Invalidate();
}

void TMemo::SetCaret(int line, int column) {
  FCaretLine = std::clamp(line, 0, LineCount() - 1);
  const std::string& text = FLines[FCaretLine];
  column = std::clamp(column, 0, static_cast<int>(text.size()));
  // Editing cuts the line at this byte offset, so an offset inside a character is moved back to
  // its start.
  FCaretColumn = static_cast<int>(Utf8BoundaryBefore(text, static_cast<std::size_t>(column)));
  KeepCaretVisible();
  Invalidate();
}

void TMemo::SelectAll() {
  FAllSelected = true;
  Invalidate();
}

void TMemo::SetTopLine(int line) {
  // Only the view moves. The caret may scroll out of sight until the next move or edit brings it
  // back.
  FTopLine = std::clamp(line, 0, std::max(0, LineCount() - 1));
  Invalidate();
}

void TMemo::Changed() {
  FModified = true;
  // Measures FLines at the caret, so callers must have finished updating both before they call
  // Changed.
  KeepCaretVisible();
  Invalidate();
}

void TMemo::DeleteSelection() {
  if (!FAllSelected) return;
  // Leaves one empty line rather than none. It does not mark the text as modified; the callers do
  // that through Changed.
  FLines.assign(1, std::string());
  FCaretLine = FCaretColumn = FTopLine = FLeftOffset = 0;
  FAllSelected = false;
}

void TMemo::InsertText(std::string_view text) {
  if (ReadOnly) return;
  DeleteSelection();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      std::string& line = FLines[FCaretLine];
      // The tail is copied before the line is cut. With the caret at 2 in "abcd", a break leaves
      // "ab", puts "cd" on a new line and moves the caret to its start.
      std::string rest = line.substr(FCaretColumn);
      line.resize(FCaretColumn);
      // Inserting may move the strings in memory, so the reference line must not be used after
      // this.
      FLines.insert(FLines.begin() + FCaretLine + 1, rest);
      ++FCaretLine;
      FCaretColumn = 0;
    } else {
      FLines[FCaretLine].insert(FLines[FCaretLine].begin() + FCaretColumn, c);
      ++FCaretColumn;
    }
  }
  Changed();
}

void TMemo::Backspace() {
  if (FAllSelected) {
    DeleteSelection();
  } else if (FCaretColumn > 0) {
    std::string& line = FLines[FCaretLine];
    const int from = PreviousCharacter(line, FCaretColumn);
    line.erase(from, FCaretColumn - from);
    FCaretColumn = from;
  } else if (FCaretLine > 0) {
    // The length is taken before the join, because the caret belongs at the seam: "ab" and "cd"
    // become "abcd" with the caret at 2.
    const int column = static_cast<int>(FLines[FCaretLine - 1].size());
    FLines[FCaretLine - 1] += FLines[FCaretLine];
    FLines.erase(FLines.begin() + FCaretLine);
    --FCaretLine;
    FCaretColumn = column;
  } else {
    // At the very start of the text nothing changes, so the memo is not marked as modified.
    return;
  }
  Changed();
}

void TMemo::DeleteForward() {
  if (FAllSelected) {
    DeleteSelection();
  } else if (FCaretColumn < static_cast<int>(FLines[FCaretLine].size())) {
    std::string& line = FLines[FCaretLine];
    line.erase(FCaretColumn, NextCharacter(line, FCaretColumn) - FCaretColumn);
  } else if (FCaretLine + 1 < LineCount()) {
    // At the end of a line the next one is pulled up, and the caret offset stays valid as it is.
    FLines[FCaretLine] += FLines[FCaretLine + 1];
    FLines.erase(FLines.begin() + FCaretLine + 1);
  } else {
    return;
  }
  Changed();
}

void TMemo::MoveCaret(int lines, int characters) {
  FAllSelected = false;
  int line = FCaretLine + lines;
  int column = FCaretColumn;
  line = std::clamp(line, 0, LineCount() - 1);
  for (; characters < 0; ++characters) {
    // Going left from column 0 continues at the end of the line above; at the start of the text
    // the remaining steps do nothing. The loop below mirrors this for going right.
    if (column > 0) column = PreviousCharacter(FLines[line], column);
    else if (line > 0) column = static_cast<int>(FLines[--line].size());
  }
  for (; characters > 0; --characters) {
    if (column < static_cast<int>(FLines[line].size())) column = NextCharacter(FLines[line], column);
    else if (line + 1 < LineCount()) ++line, column = 0;
  }
  // After a vertical move the column may lie past the end of a shorter line; SetCaret clamps it,
  // and the old column is not remembered.
  SetCaret(line, column);
}

// At least 1, since heights are divided by it.
int TMemo::LineHeight() { return std::max(1, Canvas().TextHeight("Wg")); }

// A client 89 high with lines of 16 has 85 pixels between the margins and shows 5 whole lines.
int TMemo::VisibleLines() { return std::max(1, (ClientRect().Height() - 2 * kMemoMargin) / LineHeight()); }

void TMemo::KeepCaretVisible() {
  // Measuring needs the window, so text set up earlier keeps its scroll position.
  if (!HandleAllocated()) return;
  if (FCaretLine < FTopLine) FTopLine = FCaretLine;
  if (FCaretLine >= FTopLine + VisibleLines()) FTopLine = FCaretLine - VisibleLines() + 1;
  if (!FWordWrap) {
    const int x = Canvas().TextWidth(FLines[FCaretLine].substr(0, FCaretColumn));
    const int width = std::max(1, ClientRect().Width() - 2 * kMemoMargin);
    if (x < FLeftOffset) FLeftOffset = x;
    // With a text area 180 wide and the caret at 300, the offset becomes 120, which puts the caret
    // at the right edge.
    if (x > FLeftOffset + width) FLeftOffset = x - width;
  }
}

void TMemo::KeyDown(WORD& key, TShiftState shift) {
  // The inherited handler runs first and may change the key through the reference. A key it sets
  // to 0 matches no case and is left alone.
  TCustomControl::KeyDown(key, shift);
  const bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_LEFT: MoveCaret(0, -1); break;
    case VK_RIGHT: MoveCaret(0, 1); break;
    case VK_UP: MoveCaret(-1, 0); break;
    case VK_DOWN: MoveCaret(1, 0); break;
    case VK_PRIOR: MoveCaret(-VisibleLines(), 0); break;
    case VK_NEXT: MoveCaret(VisibleLines(), 0); break;
    case VK_HOME: ctrl ? SetCaret(0, 0) : SetCaret(FCaretLine, 0); break;
    case VK_END:
      ctrl ? SetCaret(LineCount() - 1, static_cast<int>(FLines.back().size()))
           : SetCaret(FCaretLine, static_cast<int>(FLines[FCaretLine].size()));
      break;
    case VK_DELETE:
      if (!ReadOnly) DeleteForward();
      break;
    case 'A':
      if (ctrl) SelectAll();
      break;
    case 'C':
      if (ctrl && FAllSelected) Clipboard().SetAsText(SelText());
      break;
    case 'X':
      if (ctrl && FAllSelected && !ReadOnly) {
        // The copy must come before the deletion, which clears the flag SelText depends on.
        Clipboard().SetAsText(SelText());
        DeleteSelection();
        Changed();
      }
      break;
    case 'V':
      if (ctrl && !ReadOnly) InsertText(Clipboard().AsText());
      break;
    default: return;
  }
  // Marks the key as used; the default case returns earlier and passes its key on.
  key = 0;
}

void TMemo::KeyPress(char16_t& key) {
  TCustomControl::KeyPress(key);
  if (key == 0 || ReadOnly) return;
  if (key == 8) {
    Backspace();
  } else if (key == 13) {
    // Enter arrives as a bare CR and is inserted as a line break, while the other control
    // characters are refused below.
    InsertText("\r\n");
  } else if (key >= 32 && key != 127) {
    std::string text;
    AppendUtf8(text, key);
    InsertText(text);
  } else {
    return;
  }
  key = 0;
}

void TMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus()) SetFocus();
  const int line = FTopLine + std::max(0, y - kMemoMargin) / LineHeight();
  FAllSelected = false;
  if (line >= LineCount()) {
    SetCaret(LineCount() - 1, static_cast<int>(FLines.back().size()));
    return;
  }
  const std::string& text = FLines[line];
  int column = 0;
  const int target = x - kMemoMargin + (FWordWrap ? 0 : FLeftOffset);
  // The caret goes before the character under the pointer. With characters 8 wide, no offset and x
  // 20, the target is 18: widths 8 and 16 fit, 24 does not, so the column is 2.
  while (column < static_cast<int>(text.size()) && Canvas().TextWidth(text.substr(0, NextCharacter(text, column))) <= target)
    column = NextCharacter(text, column);
  SetCaret(line, column);
}

void TMemo::Dispatch(TMessage& msg) {
  if (msg.Msg == WM_GETDLGCODE) {
    // The base class answers first, and its flags are kept by adding to them.
    TCustomControl::Dispatch(msg);
    // Arrows and characters always; every key (Enter makes a new line) while it can be edited.
    msg.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (!ReadOnly) msg.Result |= DLGC_WANTALLKEYS;
    return;
  }
  if (msg.Msg == WM_MOUSEWHEEL) {
    const int delta = static_cast<int16_t>(HIWORD(msg.WParam));
    // One wheel notch of 120 scrolls three lines. The cast to a signed type keeps turns towards
    // the user negative.
    SetTopLine(FTopLine - delta / 40);
    msg.Result = 1;
    return;
  }
  TCustomControl::Dispatch(msg);
}

void TMemo::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Brush().SetColor(FAllSelected ? clHighlight : clWindow);
  canvas.FillRect(client);
  canvas.Font().SetColor(FAllSelected ? clHighlightText : clWindowText);
  const int height = LineHeight();
  int y = kMemoMargin;
  const int width = std::max(1, client.Width() - 2 * kMemoMargin);
  for (int i = FTopLine; i < LineCount() && y < client.Bottom; ++i) {
    const std::string& line = FLines[i];
    const bool caretHere = i == FCaretLine && Focused() && !FAllSelected;
    if (!FWordWrap) {
      canvas.TextOut(kMemoMargin - FLeftOffset, y, line);
      if (caretHere) {
        const int x = kMemoMargin - FLeftOffset + canvas.TextWidth(line.substr(0, FCaretColumn));
        canvas.FillRect(Rect(x, y, x + 1, y + height));
      }
      y += height;
      continue;
    }
    // Word wrap: the line in pieces that fit the width.
    size_t start = 0;
    // Runs at least once, so an empty line still takes up a row.
    do {
      size_t end = start;
      size_t lastBreak = std::string::npos;
      while (end < line.size()) {
        const size_t next = static_cast<size_t>(NextCharacter(line, static_cast<int>(end)));
        // A piece holds at least one character even when that is wider than the client, since
        // otherwise start would never advance.
        if (canvas.TextWidth(line.substr(start, next - start)) > width && end > start) break;
        if (line[end] == ' ') lastBreak = next;
        end = next;
      }
      // Goes back to just after the last space, unless the rest of the line fits. If eight
      // characters fit, "hello world" stops at 8 and is cut at 6, giving "hello " and "world".
      if (end < line.size() && lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
      canvas.TextOut(kMemoMargin, y, line.substr(start, end - start));
      // An offset on the seam of two pieces belongs to the lower one; only at the end of the line
      // does it stay with the piece before it.
      if (caretHere && static_cast<size_t>(FCaretColumn) >= start &&
          (static_cast<size_t>(FCaretColumn) < end || end == line.size())) {
        const int x = kMemoMargin + canvas.TextWidth(line.substr(start, FCaretColumn - start));
        canvas.FillRect(Rect(x, y, x + 1, y + height));
      }
      y += height;
      start = end;
    } while (start < line.size() && y < client.Bottom);
  }
}

}  // namespace gui
