// The base of the tree list's in-place editors: a windowed control that the tree list places over
// the focused cell, prepares from the column and closes on Enter, Escape, Tab, the arrows that leave
// the cell, and the loss of the focus. The control library derives its editors from it and installs
// them (SetTreeListEditorFactory).
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/Controls.h"
#include "platform/gui/treelist/TreeListItems.h"

namespace gui {

class TdxTreeList;

// What the column passes to the editor before use (no password character).
struct TdxInplaceEditParams {
  bool ReadOnly = false;
  int MaxLength = 0;
  bool OEMConvert = false;
  // 0 normal, 1 upper, 2 lower case.
  int CharCase = 0;
  std::string Text;
  TdxTreeListColumn* Column = nullptr;
};

class TdxInplaceEdit : public TCustomControl {
 public:
  explicit TdxInplaceEdit(TComponent* owner);
  std::string ClassName() const override { return "TdxInplaceEdit"; }
  TdxTreeList* TreeList() const { return FTreeList; }
  // Takes the column's settings and the cell text; clears undo once the window exists.
  virtual void Prepare(const TdxInplaceEditParams& params);
  // The text being edited.
  virtual std::string EditingText() const = 0;
  virtual void SetEditingText(std::string_view text) = 0;
  virtual void ClearUndo() {}
  // Whether the editor is an edit (as opposed to a check box or a picture).
  virtual bool IsEditClass() const { return false; }
  // Set by the editor's change notification; the tree list writes the cell only when set.
  bool Modified = false;
  // A character typed into the list that opened the editor (aoImmediateEditor): the editor takes it
  // as if typed.
  virtual void TypeFirstChar(char16_t ch);

 protected:
  // The grid's keys, first: Enter accepts, Escape cancels, Tab and Up or Down accept and move the
  // focus in the list. Answers true (and sets key to 0) when the key went to the list.
  bool GridKeyDown(WORD& key, TShiftState shift);
  // Keys the editor keeps for itself although the grid would take them (a combo box's arrows).
  virtual bool WantsKey(WORD, TShiftState) { return false; }
  void KeyDown(WORD& key, TShiftState shift) override;
  void DoExit() override;
  void WndProc(TMessage& msg) override;

 private:
  friend class TdxTreeList;
  TdxTreeList* FTreeList = nullptr;
};

}  // namespace gui
