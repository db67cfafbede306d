// The in-place combo box for tree-list cells (module XPDXCombo): the in-place button edit
// (xp/edits/XPDXEdits.h) with a drop-down button, an optional second button and a pop-up list
// (TXPDXPopupListBox, on the drop-down lists' base xp/controls/XPPopupListBase.h) that opens
// below it as a top-level tool window, topmost and never activated. While the list is open the
// combo box's keys go to it (its window procedure is replaced), the list holds the mouse capture (a
// press outside closes it without accepting and goes on to this process's window under the point),
// and the application losing or gaining activation closes it. Type-ahead completes the text against the items (list styles: characters within
// 499 ms of each other search together, on the layer's clock). TdxInplaceTreeListDropDownEditW and
// TdxInplaceTreeListPickEditW are the editors of drop-down and pick columns. Main thread; one list
// is open at a time.
#pragma once

#include <string>
#include <string_view>

#include "xp/controls/XPLists.h"
#include "xp/controls/XPPopupListBase.h"
#include "xp/edits/XPDXEdits.h"

class TXPDXCustomComboBox;

namespace xpdx {
// The combo-box styles; csSimple is stored as csDropDown.
enum TXPComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed };
}  // namespace xpdx

class TXPDXPopupListBox : public TXPPopupListBase {
 public:
  explicit TXPDXPopupListBox(gui::TComponent* owner);
  ~TXPDXPopupListBox() override;
  std::string ClassName() const override { return "TXPDXPopupListBox"; }
  // Opens the list at the screen point (the sizes of the combo box's rules, kept on the monitor).
  void Popup(int x, int y);
  // Closes an open list: on success the current item's text goes to the combo box.
  void Close(bool success) override;
  void Click() override;
  using TXPPopupListBase::fSilent;

 protected:
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  gui::TWinControl* ComboControl() const override;

 private:
  TXPDXCustomComboBox* Combo() const;
  gui::LRESULT HookProc(gui::HWND hwnd, gui::UINT msg, gui::WPARAM wParam, gui::LPARAM lParam) override;
  bool CapturedMouse(gui::TMessage& msg) override;
  int fClosing = 0;
};

class TXPDXCustomComboBox : public TXPDXCustomButtonEdit {
 public:
  explicit TXPDXCustomComboBox(gui::TComponent* owner);
  ~TXPDXCustomComboBox() override;
  std::string ClassName() const override { return "TXPDXCustomComboBox"; }

  TXPListBoxStrings& Items() { return FPopupListBox->Items(); }
  TXPDXPopupListBox* PopupList() const { return FPopupListBox; }
  int ItemIndex() const { return FPopupListBox->ItemIndex(); }
  void SetItemIndex(int index);
  xpdx::TXPComboBoxStyle Style() const { return FStyle; }
  void SetStyle(xpdx::TXPComboBoxStyle style);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int n) { FDropDownCount = n <= 0 ? 1 : n; }
  bool DroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool v);
  // Reads true after creation; the item list compares without case until it is set false and back.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool v);
  bool Sorted() const { return FPopupListBox->Sorted(); }
  void SetSorted(bool v) { FPopupListBox->SetSorted(v); }
  bool ShowButton2() const { return FShowButton2; }
  void SetShowButton2(bool v);
  TXPDXEditButton* Button2() const { return FButton2; }
  // The item equal to the text (by the list's case rule); -1 for none.
  int IndexOfItem(std::string_view text);
  void SetText(std::string_view text) override;
  void SetEditingText(std::string_view text) override;
  void Prepare(const gui::TdxInplaceEditParams& params) override;

  bool AutoDropWidth = true;
  bool AutoComplete = true;
  bool AutoDropDown = false;
  bool Flag1 = false, Flag2 = false;
  std::string FFilter;
  uint32_t FLastTime = 0;
  gui::TNotifyEvent OnDropDown, OnCloseUp, OnSelect, OnButton2Click;

  using TCustomXPDXEdit::AutoSelect;
  using TCustomXPDXEdit::HideSelection;
  using TCustomXPDXEdit::ReadOnly;
  using TCustomXPDXEdit::SetReadOnly;
  using TCustomXPDXEdit::MaxLength;
  using TCustomXPDXEdit::SetMaxLength;

  // The opening steps (a click on the drop-down button without OnButtonClick, a click on a
  // list-style combo box, typing with AutoDropDown).
  void DoButtonClick() override;
  virtual void DoButton2Click() {}
  // Ctrl+Enter: the second button.
  void ClickButton() override;
  void UpdateButtonVisibility() override;
  gui::TGraphic* GetButtonGlyph(TXPDXEditButton* button) override;
  void DrawButton(TXPDXEditButton* button) override;
  void DrawButtonGlyph(TXPDXEditButton*, const TRect&) override {}
  TRect GetButtonRect() override;
  TRect GetEditRect() override;
  int GetAutoWidth() override;
  void Clear() override;
  void ClearSelection() override;
  // Type-ahead: finds the item that starts with s; see the module comment.
  bool Search(std::string_view s);
  int GetItemWidth(int index);
  bool PointInWindow(TPoint screen);
  bool IsListStyle() const { return FStyle == xpdx::csDropDownList || FStyle == xpdx::csOwnerDrawFixed; }

 protected:
  friend class TXPDXPopupListBox;
  virtual void DropDown();
  virtual void CloseUp();
  virtual void Select();
  void CreateHandle() override;
  void SetCaretPosition(int p) override;
  void CreateEditCaret() override;
  void UpdateHotTrack(bool hot) override;
  void PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void DblClick() override;
  bool WantsKey(gui::WORD key, gui::TShiftState shift) override;
  void WndProc(gui::TMessage& msg) override;

  TXPDXPopupListBox* FPopupListBox = nullptr;
  TXPDXEditButton* FButton2 = nullptr;
  int FIgnoreSetText = 0;

 private:
  void SetTextSilently(std::string_view text);
  void ButtonTwoClicked();
  xpdx::TXPComboBoxStyle FStyle = xpdx::csDropDown;
  int FDropDownCount = 8;
  bool FDroppedDown = false;
  bool FShowButton2 = false;
  bool FCaseSensitive = true;
};

class TXPDXCombobox : public TXPDXCustomComboBox {
 public:
  using TXPDXCustomComboBox::TXPDXCustomComboBox;
  std::string ClassName() const override { return "TXPDXCombobox"; }
};

// The editors of drop-down and pick columns.
class TdxInplaceTreeListDropDownEditW : public TXPDXCombobox {
 public:
  using TXPDXCombobox::TXPDXCombobox;
  std::string ClassName() const override { return "TdxInplaceTreeListDropDownEditW"; }
};
class TdxInplaceTreeListPickEditW : public TXPDXCombobox {
 public:
  using TXPDXCombobox::TXPDXCombobox;
  std::string ClassName() const override { return "TdxInplaceTreeListPickEditW"; }
};
