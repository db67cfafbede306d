// A text editor's document as servers and the host reach it: lines, the cursor, selection and
// highlighting, and the editor's settings.
//
// A plain interface, unlike the contract's: results come back directly and failures raise
// exceptions. Positions and line numbers are the editor's own; texts are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ComBase.h"

class TStream;

// A set of 8-bit characters, one bit per character code: bit (c mod 8) of byte (c div 8).
using TTextCharSet = std::array<uint8_t, 32>;

struct ITextDocument : IInterface {
  static constexpr GUID IID = MakeGUID("{69AC64DC-4D50-48F9-9D70-590F20FCED70}");
  virtual int32_t LineCount() = 0;                                                       // 3
  // The line's text into `text`, whose current content goes in.
  virtual void GetLine(int32_t index, std::string& text) = 0;                             // 4
  virtual void SetLine(int32_t index, const std::string& text) = 0;                       // 5
  virtual void SaveToFile(const std::string& fileName) = 0;                               // 6
  virtual void SaveToStream(TStream* stream) = 0;                                         // 7
  virtual void LoadFromStream(TStream* stream) = 0;                                       // 8
  virtual int32_t CurrentLineNumber() = 0;                                                // 9
  virtual void ReceivePreferencesChanged() = 0;                                           // 10
  virtual void SendPreferencesChanged() = 0;                                              // 11
  virtual void SetFocus() = 0;                                                            // 12
  virtual void JumpTo(int32_t line, int32_t column, bool select) = 0;                     // 13
  virtual void JumpToOffset(int32_t offset) = 0;                                          // 14
  virtual void MarkWordRight() = 0;                                                       // 15
  virtual void MarkLine() = 0;                                                            // 16
  virtual void MaskBlock(int32_t startLine, int32_t startColumn, int32_t endLine, int32_t endColumn) = 0;    // 17
  virtual void SelectBlock(int32_t startLine, int32_t startColumn, int32_t endLine, int32_t endColumn) = 0;  // 18
  virtual void ClearMask() = 0;                                                           // 19
  virtual void ClearSelection() = 0;                                                      // 20
  virtual void ClearGraph() = 0;                                                          // 21
  virtual bool GetModifiedSinceAction() = 0;                                              // 22
  virtual void SetModifiedSinceAction(bool modified) = 0;                                 // 23
  virtual bool IsReadOnly() = 0;                                                          // 24
  virtual void HighlightFoundRect(int32_t startLine, int32_t startColumn, int32_t endLine,
                                  int32_t endColumn) = 0;                                 // 25
  virtual void TempHighlightLine(int32_t line, const std::string& text) = 0;              // 26
  virtual void ReplaceText(int32_t line, int32_t column, int32_t length, const std::string& text) = 0;  // 27
  virtual void GetCursorPosition(int32_t& line, int32_t& column) = 0;                    // 28
  virtual std::string GetTextAtCursor() = 0;                                              // 29
  // The word at the cursor, delimited by every character outside the excluded set.
  virtual std::string GetTextAtCursorEx(const TTextCharSet& excluded) = 0;                // 30
  virtual void ImportEditorSettingsFromQuillet(bool quiet) = 0;                           // 31
  virtual void ImportEditorSettingsFromVisualStudio(bool quiet) = 0;                      // 32
  virtual bool GetLineVisibility(int32_t line) = 0;                                       // 33
  virtual std::string GetText() = 0;                                                      // 34
  virtual std::string GetWideText() = 0;                                                  // 35
  virtual void UpdateSyntax() = 0;                                                        // 36
  virtual bool IsSelectedTextPresent() = 0;                                               // 37
  virtual std::string GetSelectedText() = 0;                                              // 38
  virtual void BeginUpdate() = 0;                                                         // 39
  virtual void EndUpdate() = 0;                                                           // 40

 protected:
  ~ITextDocument() = default;
};
