// The host's in-place editors for tree-list cells (module XPDXEdits): the own-drawn single-line edit
// rebuilt on the tree list's in-place editor base. TCustomXPDXEdit keeps the window-free edit model
// (xp/edits/XPEditModel.h) with its own canvas and drops what an in-place editor does not need (the
// number mode, looks, back image, value protocol); TXPDXEdit publishes it, TXPDXCustomButtonEdit
// adds a button at the right (the base of the in-place combo box, xp/edits/XPDXCombo.h), and
// TdxInplaceTreeListTextEditW is the editor of text columns. DrawClientArea paints a cell that is
// not being edited. A surrogate pair typed as two characters is inserted as one character; a lone
// surrogate is dropped. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/SpeedButton.h"
#include "platform/gui/treelist/InplaceEdit.h"
#include "xp/edits/XPEditModel.h"
#include "xp/edits/XPEditShared.h"
#include "xp/edits/XPEdits.h"

// The states GetThemeState answers.
enum TThemedEditState { teEditTextNormal, teEditTextHot, teEditTextDisabled, teEditTextFocused, teEditTextReadOnly };

// The interface, the clipboard operations and the selection come with TXPEditCore.
class TCustomXPDXEdit : public gui::TdxInplaceEdit, public TXPEditCore {
 public:
  explicit TCustomXPDXEdit(gui::TComponent* owner);
  ~TCustomXPDXEdit() override;
  std::string ClassName() const override { return "TCustomXPDXEdit"; }

  // ---- The in-place base ----
  std::string EditingText() const override { return FModel.Text(); }
  // The cell value: written straight into the model (undo is not cleared).
  void SetEditingText(std::string_view text) override;
  void ClearUndo() override { FModel.ClearUndo(); }
  bool IsEditClass() const override { return true; }
  void Prepare(const gui::TdxInplaceEditParams& params) override;

  // Paints a cell that is not being edited (see the module comment); false when it drew nothing.
  static bool DrawClientArea(gui::TCanvas& canvas, const TRect& rect, gui::TdxViewData& data);

  // ---- Public properties ----
  gui::TCanvas& Canvas() { return *FEditCanvas; }
  std::string Text() const { return FModel.Text(); }
  std::string UnicodeText() const { return FModel.Text(); }
  void SetText(std::string_view text) override;
  bool UseColor() const { return FUseColor; }
  void SetUseColor(bool v);
  gui::TNotifyEvent OnChange;

  virtual void SetTransparent(bool v);
  TRect GetEditRect() override;
  virtual TThemedEditState GetThemeState();
  virtual void Clear();
  virtual int GetAutoWidth();
  virtual gui::TPopupMenu* GetPopupMenu();
  void Invalidate() override;

 protected:
  // The settings the combo box makes public.
  using TXPEditCore::AutoSelect;
  using TXPEditCore::HotTrack;
  using TXPEditCore::SetHotTrack;
  using TXPEditCore::Transparent;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  gui::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(gui::TBorderStyle v);
  using TXPEditCore::CharCase;
  using TXPEditCore::SetCharCase;
  using TXPEditCore::HideSelection;
  using TXPEditCore::SetHideSelection;
  using TXPEditCore::MaxLength;
  using TXPEditCore::SetMaxLength;
  using TXPEditCore::OEMConvert;
  using TXPEditCore::SetOEMConvert;
  using TXPEditCore::ReadOnly;
  using TXPEditCore::SetReadOnly;

  // ---- Model host ----
  void EditInvalidate() override;
  void EditCaretMoved() override;
  void EditChange() override;
  void EditTextSet() override;
  gui::TCanvas* MeasureCanvas() override { return HandleAllocated() ? FEditCanvas.get() : nullptr; }

  virtual void CreateEditCaret();
  virtual void DestroyEditCaret();
  // Frame, background and text.
  virtual void PaintEdit();
  virtual void PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText);
  // The change notification: Modified and OnChange, not while loading or suppressed.
  void Change();
  void ApplyAreaWidth();
  void PlaceCaret();

  void CreateParams(gui::TCreateParams& params) override;
  void CreateWnd() override;
  void PaintWindow(gui::HDC dc) override;
  void WndProc(gui::TMessage& msg) override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void DblClick() override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

  std::unique_ptr<gui::TControlCanvas> FEditCanvas;
  bool FUseColor = false;
  bool FAutoSize = true;
  gui::TBorderStyle FBorderStyle = gui::TBorderStyle::bsNone;

 private:
  void WMImeComposition(gui::TMessage& msg);
  void AdjustHeight();
  int FFontHeight = 0;
};

class TXPDXEdit : public TCustomXPDXEdit {
 public:
  using TCustomXPDXEdit::TCustomXPDXEdit;
  std::string ClassName() const override { return "TXPDXEdit"; }
};

// The editor of text columns.
class TdxInplaceTreeListTextEditW : public TXPDXEdit {
 public:
  using TXPDXEdit::TXPDXEdit;
  std::string ClassName() const override { return "TdxInplaceTreeListTextEditW"; }
};

class TXPDXCustomButtonEdit;

// The button of the in-place button edit: state 4 disabled, 3 pressed, 2 hot, 1 normal.
class TXPDXEditButton : public gui::TSpeedButton {
 public:
  explicit TXPDXEditButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPDXEditButton"; }
  bool Hot() const { return FHot; }
  int ButtonState() const;

 protected:
  void Paint() override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

 private:
  bool FHot = false;
};

class TXPDXCustomButtonEdit : public TCustomXPDXEdit {
 public:
  explicit TXPDXCustomButtonEdit(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPDXCustomButtonEdit"; }
  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool v);
  TXPDXEditButton* Button() const { return FButton; }
  gui::TNotifyEvent OnButtonClick;

  virtual void DrawButton(TXPDXEditButton* button);
  virtual void DrawButtonGlyph(TXPDXEditButton* button, const TRect& rect);
  virtual bool IsButtonVisible(TXPDXEditButton* button, bool shown);
  virtual void DoButtonClick() {}
  // Clicks the drop-down button (also while it is hidden).
  virtual void ClickButton();
  virtual void UpdateButtonVisibility();
  virtual gui::TGraphic* GetButtonGlyph(TXPDXEditButton* button);
  TRect GetButtonRect() override;
  TRect GetEditRect() override;
  int GetAutoWidth() override;
  void SetTransparent(bool v) override;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void PaintEdit() override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void WndProc(gui::TMessage& msg) override;
  // Runs the button's click routine: OnButtonClick, else DoButtonClick.
  void ButtonClicked();
  TXPDXEditButton* FButton = nullptr;

 private:
  bool FShowButton = true;
};
