// The single-line edit's model, free of any window: the text and what is shown of it, the caret
// and selection, the one-level undo with its save points, the input rules (maximum length, case,
// OEM conversion, password character, the number filter) with the number value, every editing
// step, and the visible range measured through an injected text measurer.
//
// The own-drawn edit hosts it in a window; an in-place editor can host it on another base. The
// host hears of what it must do through IXPEditModelHost: repaint, place the caret, run its change
// notification, and react to a text set from outside (Text, undo).
//
// Texts cross the interface as UTF-8; positions and lengths count characters (code points).
// Number conversions use "." as the decimal separator whatever the locale, and touch no
// process-wide state. Main thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum TRadix { rdxBinary, rdxOctal, rdxDecimal, rdxHexadecimal };
enum TNumberTypeEx { ntNone, ntUnsignedInt, ntSignedInt, ntFloat };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// Decimals of ntFloat: 0 to 15.
using TPrecision = int;

// The base of a radix: 2, 8, 10 or 16.
int RadixBase(TRadix radix);
// Whether the number filter of the type and radix lets the character through (see InsertText).
bool IsNumberChar(char32_t c, TNumberTypeEx type, TRadix radix);
// The text through code page 437 and back: characters the code page lacks are lost.
std::u32string OemRoundTrip(std::u32string_view text);

// Measures text for the model, in the host's font: the cumulative widths of the first 1, 2, ...
// n characters of `text` (n at most 32), as the partial extents of the system's text measuring.
class IXPEditTextMeasurer {
 public:
  virtual ~IXPEditTextMeasurer() = default;
  virtual void PartialExtents(std::u32string_view text, std::vector<int>& extents) = 0;
  // The font's overhang (kept free at the right edge).
  virtual int Overhang() { return 0; }
};

class IXPEditModelHost {
 public:
  virtual ~IXPEditModelHost() = default;
  // What is shown changed (text, selection, scrolling).
  virtual void EditInvalidate() {}
  // The caret (and the composition window) should be placed again.
  virtual void EditCaretMoved() {}
  // An editing step changed the text: the host's change notification.
  virtual void EditChange() {}
  // The text was set from outside the editing steps (Text, undo); the host calls
  // ResetAfterExternalText and its change notification (the window edit does both through its
  // text-changed message).
  virtual void EditTextSet() {}
};

class TXPEditModel {
 public:
  TXPEditModel() = default;
  TXPEditModel(const TXPEditModel&) = delete;
  TXPEditModel& operator=(const TXPEditModel&) = delete;

  void SetHost(IXPEditModelHost* host) { FHost = host; }
  void SetMeasurer(IXPEditTextMeasurer* measurer) { FMeasurer = measurer; }
  // The width of the text area in pixels; recounts the visible characters.
  void SetAreaWidth(int width);
  int AreaWidth() const { return FAreaWidth; }

  // ---- Text ----
  std::string Text() const;
  const std::u32string& Text32() const { return FText; }
  // What is drawn: the text, or as many password characters as it has characters.
  const std::u32string& DisplayText() const { return FDisplayText; }
  int Length() const { return static_cast<int>(FText.size()); }
  // The text assignment that every step runs: OEM conversion (when on), nothing for an unchanged
  // text, the undo text saved at a save point, then the text stored and undo allowed. Answers
  // whether the text changed.
  bool AssignText(std::u32string text);
  // The Text setter: assigns; when that changed the text, tells the host (EditTextSet,
  // EditInvalidate); then clears undo (a save point).
  void SetText(std::string_view text);
  // After a text set from outside: scrolled to the first character, the caret at the end.
  void ResetAfterExternalText();
  // Empties the text by the assignment (the undo rule applies) without a change notification;
  // first character, caret and selection go back to 0.
  void Clear();

  // ---- Undo ----
  bool CanUndo() const { return FCanUndo && !FReadOnly; }
  // One level: when CanUndo, the undo text comes back and the replaced text becomes the undo text;
  // the host hears EditTextSet, then everything is selected. Answers whether it undid.
  bool Undo();
  // Empties the undo text, forbids undo, and the next change saves the text as the undo text.
  void ClearUndo();
  const std::u32string& UndoText() const { return FUndoText; }

  // ---- Caret and selection ----
  int CaretPos() const { return FCaretPos; }
  int SelBegin() const { return FSelBegin; }
  int SelEnd() const { return FSelEnd; }
  int SelStart() const { return std::min(FSelBegin, FSelEnd); }
  int SelLength() const { return FSelBegin > FSelEnd ? FSelBegin - FSelEnd : FSelEnd - FSelBegin; }
  // Moves the caret to p (clamped). Without `extend` the selection collapses to p; with it (Shift
  // held, a mouse selection running) the selection's moving end follows. Scrolls the caret into
  // view.
  void SetCaretPosition(int p, bool extend);
  // Clamped; when it differs from SelStart the caret and the selection collapse to it.
  void SetSelStart(int v);
  // Clamped to the rest of the text from SelStart; the caret stays.
  void SetSelLength(int n);
  void SelectAll();
  std::string SelText() const;
  // Replaces the selection as typing does; an empty text deletes the selection.
  void SetSelText(std::string_view text);

  // ---- Editing steps (none while ReadOnly) ----
  // Replaces the selection with `text` as if typed (filtered, limited, cased). Answers whether it
  // acted (not read-only and a text given).
  bool InsertText(std::string_view text);
  bool InsertText32(std::u32string_view text);
  // Deletes n characters before the caret (only with the caret above 0) or at the caret.
  void DeleteBackward(int n);
  void DeleteForward(int n);
  // Deletes the selected characters.
  void DeleteSelection();
  // The character before the caret, the selection when there is one (Backspace).
  void Backspace();
  // The character after the caret, the selection when there is one (Delete).
  void DeleteKey();

  // ---- Words (runs of characters other than the space) ----
  // Ctrl+Left: skips the spaces left of p, then the word before them.
  int WordLeft(int p) const;
  // Ctrl+Right: skips the rest of the word right of p, then the spaces after it.
  int WordRight(int p) const;
  // The word a double click at boundary p selects, as [begin, end).
  std::pair<int, int> WordAt(int p) const;
  // Selects the word at p with the caret at its end.
  void SelectWordAt(int p);

  // ---- Visible range ----
  int FirstChar() const { return FFirstChar; }
  int CharVisibleCount() const { return FCharVisibleCount; }
  int CharPartialVisibleCount() const { return FCharPartialVisibleCount; }
  // Sets the first shown character (clamped) and recounts; repaints.
  void SetFirstChar(int first);
  // Brings the caret into view: a caret before the first character becomes first, one beyond the
  // wholly visible ones is put at the right edge; a caret at the end shows as much as fits.
  void ScrollToCaret();
  // The width of the characters from `from` to `to` (display text).
  int TextWidth(int from, int to);
  // The boundary under x, measured from the left edge of the first shown character.
  int PositionAtX(int x);

  // ---- Input rules ----
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }
  int MaxLength() const { return FMaxLength; }
  // Only stored: an existing text is not cut.
  void SetMaxLength(int v) { FMaxLength = v < 0 ? 0 : v; }
  TEditCharCase CharCase() const { return FCharCase; }
  // Re-cases the current text and assigns it.
  void SetCharCase(TEditCharCase v);
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool v) { FOEMConvert = v; }
  char32_t PasswordChar() const { return FPasswordChar; }
  // Rebuilds the display text.
  void SetPasswordChar(char32_t c);

  // ---- Numbers ----
  TNumberTypeEx NumberType() const { return FNumberType; }
  TRadix NumberRadix() const { return FNumberRadix; }
  TPrecision NumberPrecision() const { return FNumberPrecision; }
  // Each re-expresses the text (reads NumberValue before and writes it after) unless `loading`.
  // A radix other than decimal with a number type makes the type ntUnsignedInt; ntSignedInt and
  // ntFloat make the radix decimal. Answer whether the type changed.
  bool SetNumberType(TNumberTypeEx type, bool loading = false);
  bool SetNumberRadix(TRadix radix, bool loading = false);
  // Clamped to 0 .. 15.
  void SetNumberPrecision(TPrecision precision, bool loading = false);
  // The text as a number of the type (0 for ntNone or a text that is no number).
  double NumberValue() const;
  // Writes the value through SetText in the type's form (ntNone keeps the text).
  void SetNumberValue(double value);
  // The text a value takes in the current type, radix and precision.
  std::string FormatNumber(double value) const;

 private:
  void RebuildDisplay();
  // Counts the wholly and partly visible characters from FFirstChar.
  void CountVisible();
  // The smallest first character from which the characters up to p fit wholly.
  int FirstFitting(int p);
  // Widths of the display characters [from, to), measured in chunks of 32 (all 0 without a measurer).
  std::vector<int> CharWidths(int from, int to);
  // After a step: scroll to the caret or re-measure from the same first character.
  void AfterEdit(bool scroll);
  void Invalidate() {
    if (FHost) FHost->EditInvalidate();
  }
  void CaretMoved() {
    if (FHost) FHost->EditCaretMoved();
  }
  void Change() {
    if (FHost) FHost->EditChange();
  }

  IXPEditModelHost* FHost = nullptr;
  IXPEditTextMeasurer* FMeasurer = nullptr;
  int FAreaWidth = 0;

  std::u32string FText, FDisplayText, FUndoText;
  int FCaretPos = 0, FSelBegin = 0, FSelEnd = 0;
  int FFirstChar = 0, FCharVisibleCount = 0, FCharPartialVisibleCount = 0;
  bool FCanUndo = false, FNeedSaveUndo = true;
  bool FReadOnly = false, FOEMConvert = false;
  int FMaxLength = 0;
  TEditCharCase FCharCase = ecNormal;
  char32_t FPasswordChar = 0;
  TNumberTypeEx FNumberType = ntNone;
  TRadix FNumberRadix = rdxDecimal;
  TPrecision FNumberPrecision = 3;
};
