// The library's combo box (module XPCombo): the own-drawn button edit (xp/edits/XPSpinEdits.h) with
// a drop-down button, an optional second button and a drop-down list (TXPPopupListBox, an own-drawn
// list box) shown as a top-level tool window. Styles: csDropDown (editable), csDropDownList and
// csOwnerDrawFixed (pick only); completion while typing, keyboard and wheel stepping through the
// items, an automatic list width and a placeholder text for the pick-only style.
//
// The open list: its window is created as the combo box's child and detached to top level (the
// combo box stays its control parent), shown topmost without activation. It holds the layer's mouse
// capture: a press outside closes it without success and is handed on to this process's window
// under the point, so that the click still reaches its target (on the combo box itself it becomes
// a close); presses on other programs only close, moves outside are ignored and a lost capture
// closes. The combo box keeps the focus; its key messages go to the list through a replaced window
// procedure, and the application's deactivation closes the list. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Menus.h"
#include "xp/controls/XPLists.h"
#include "xp/controls/XPPopupListBase.h"
#include "xp/edits/XPSpinEdits.h"

class TXPCustomComboBox;

enum TXPComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed };
// Owner drawing of the edit part; Done set to true paints nothing more.
using TDrawEvent =
    std::function<void(gui::TWinControl* control, TRect& rect, gui::TOwnerDrawState& state, bool& done)>;

// The drop-down list. Its owner is the combo box.
class TXPPopupListBox : public TXPPopupListBase {
 public:
  explicit TXPPopupListBox(gui::TComponent* owner);
  ~TXPPopupListBox() override;
  std::string ClassName() const override { return "TXPPopupListBox"; }

  // Opens the list with its top-left corner at the screen point (sizes and monitor rule of the
  // combo box), takes the capture and the combo box's keys.
  virtual void Popup(int x, int y);
  // Closes an open list (ignored while a close runs): on success the current item's text goes to
  // the combo box, otherwise the list re-aligns with the combo box's text.
  void Close(bool success) override;
  void Click() override;

 protected:
  TXPCustomComboBox* Combo() const;
  gui::TWinControl* ComboControl() const override;
  // The system border in the native look only.
  bool HasBorder() override;
  TColor GetBackColor() override;
  void AdjustNonClientRect(TRect& rect) override;
  bool PaintNonClientFrame() override;
  // A first item added to an empty list becomes the combo box's text without a change event.
  void FirstItemBecameCurrent() override;

 private:
  friend class TXPCustomComboBox;
  gui::LRESULT HookProc(gui::HWND hwnd, gui::UINT msg, gui::WPARAM wParam, gui::LPARAM lParam) override;
  void ListKeyMessage(gui::TMessage& msg, gui::HWND hwnd);
  bool CapturedMouse(gui::TMessage& msg) override;
  void CaptureToChild() override { fBarTracking = true; }
  void PressOutside(gui::TMessage& msg, TPoint screen);
  void BarWindowProc(TCustomXPScrollBar* bar, const gui::TWndMethod& previous, gui::TMessage& msg);

  int32_t fClosingFlag = 0;
  bool fBarTracking = false;
};

class TXPCustomComboBox : public TXPCustomButtonEdit {
 public:
  explicit TXPCustomComboBox(gui::TComponent* owner);
  ~TXPCustomComboBox() override;
  std::string ClassName() const override { return "TXPCustomComboBox"; }

  TXPListBoxStrings& Items() { return FPopupListBox->Items(); }
  TXPPopupListBox* PopupListBox() const { return FPopupListBox; }
  int ItemIndex() const { return FPopupListBox->ItemIndex(); }
  // The list's item index, then the edit's text becomes the current item's (empty without one).
  void SetItemIndex(int index);
  int ItemHeight() const { return FPopupListBox->ItemHeight(); }
  void SetItemHeight(int v) { FPopupListBox->SetItemHeight(v); }
  bool Sorted() const { return FPopupListBox->Sorted(); }
  void SetSorted(bool v) { FPopupListBox->SetSorted(v); }
  bool AlphaNumericSorting() const { return FPopupListBox->AlphaNumericSorting(); }
  void SetAlphaNumericSorting(bool v) { FPopupListBox->SetAlphaNumericSorting(v); }
  void SetOnDrawItem(TDrawItemEvent e) { FPopupListBox->OnDrawItem = std::move(e); }

  TXPComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TXPComboBoxStyle v);
  int DropDownCount() const { return FDropDownCount; }
  // A value of 0 or less becomes 1.
  void SetDropDownCount(int v) { FDropDownCount = v <= 0 ? 1 : v; }
  bool DroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool v);
  bool AutoDropWidth = true;
  bool AutoComplete = true;
  unsigned AutoCompleteDelay = 500;
  bool AutoDropDown = false;
  // Reads true after creation while the item list starts case-insensitive (kept so for stored
  // forms): lookups ignore case until it is switched off and on again.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool v);
  bool ShowButton2() const { return FShowButton2; }
  void SetShowButton2(bool v);
  gui::TPicture& Button2Image() { return *FButton2Image; }
  void SetButton2Image(const gui::TPicture* picture) { FButton2Image->Assign(picture); }
  TXPEditButton* Button2() const { return FButton2; }
  std::string NoItemText;
  // The last press that closed the list fell on the combo box; the next open request is a close.
  bool Flag1 = false, Flag2 = false;

  gui::TNotifyEvent OnDropDown, OnCloseUp, OnSelect, OnButton2Click;
  TDrawEvent OnDraw;

  // The index of the first item with that text, compared as the item list compares (see
  // CaseSensitive); -1 for none.
  int IndexOfItem(std::string_view text);
  void Clear() override;
  void ClearSelection() override;
  HRESULT SelectAll() override;
  int GetAutoWidth() override;
  void Invalidate() override;
  TRect GetEditRect() override;
  // The area of the drop-down button and, while it shows, the second button.
  TRect GetButtonRect() override;
  void ClickButton() override;
  void SetText(std::string_view text) override;
  void ChangeScale(int M, int D) override;
  void Click() override;
  void DblClick() override;
  gui::TPopupMenu* GetPopupMenu() override;
  void Dispatch(gui::TMessage& msg) override;
  // Whether the point (screen) lies in the combo box's window.
  bool PointInWindow(TPoint screen);

 protected:
  friend class TXPPopupListBox;
  // Runs on a second-button click when OnButton2Click is not assigned.
  virtual void DoButton2Click() {}
  // The item text's width on the combo box's canvas; 0 outside the items, for an empty text or
  // without a window.
  virtual int GetItemWidth(int index);
  virtual bool AltArrowToggles() { return true; }
  virtual void DropDown();
  virtual void CloseUp();
  virtual void Select();
  bool IsPickOnly() const { return FStyle == csDropDownList || FStyle == csOwnerDrawFixed; }
  // Sets the list's item index without the list's click (no text copy, change or select event).
  void SetListIndexQuietly(int index);

  void SetCaretPosition(int p) override;
  void CreateEditCaret() override;
  void DestroyEditCaret() override;
  void UpdateCursor() override;
  void UpdateHotTrack(bool hot) override;
  void UpdateButtonVisibility() override;
  void AdjustButtonArea(TRect& rect) override;
  gui::TGraphic* GetButtonGlyph(TXPEditButton* button) override;
  void DoButtonClick() override;
  void PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText, TColor frame) override;
  void CreateHandle() override;
  void DestroyWnd() override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;

  int FIgnoreSetText = 0;
  TXPPopupListBox* FPopupListBox = nullptr;
  TXPComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  bool FDroppedDown = false;
  std::u32string FFilter;
  uint64_t FLastTime = 0;
  bool FShowButton2 = false;
  bool FCaseSensitive = true;
  bool FSaveShowHint = false;
  bool FSaveParentShowHint = false;
  TXPEditButton* FButton2 = nullptr;
  std::unique_ptr<gui::TPicture> FButton2Image;

 private:
  void WMSetText(gui::TMessage& msg);
  void WMMouseWheel(gui::TMessage& msg);
  // Automatic completion of one character (KeyPress); true when the key was consumed.
  bool CompleteWith(char16_t& key);
  // Whether a candidate matched an item (and the item became current).
  bool MatchCandidate(const std::u32string& candidate);
  void StepItem(int index, bool selectAll);
  void EditKeyPress(char16_t& key);
  void RaiseExternalChange();
};

class TXPComboBox : public TXPCustomComboBox {
 public:
  explicit TXPComboBox(gui::TComponent* owner) : TXPCustomComboBox(owner) {}
  std::string ClassName() const override { return "TXPComboBox"; }
};
