// The library's own-drawn single-line edit (module XPEdits): it keeps its text in the window-free
// edit model (xp/edits/XPEditModel.h), draws text, selection and caret itself and handles keys,
// mouse, clipboard, the input method's commits and a one-level undo. TXPEdit publishes it with the
// number mode (NumberType, NumberRadix, NumberPrecision, NumberValue).
//
// Looks: LookAndFeel xlfCustom draws from BackImage (two halves: normal, hot or focused) and the
// control's colours; xlfNative follows the look-and-feel mode (0 classic frame from the window
// style, 1 the flat palette's frame drawn by the edit). A transparent edit shows its parent under
// the text and is kept repainted by the register of transparent edits (xp/edits/XPEditResources.h).
//
// Password edits never put their text on the clipboard (copy does nothing, cut only deletes).
// Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ComBase.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPControlBases.h"
#include "xp/XPControlLook.h"
#include "xp/edits/XPEditModel.h"
#include "xp/edits/XPEditShared.h"

// The interface, the clipboard operations and the selection come with TXPEditCore.
class TCustomXPEdit : public TXPCustomControl, public TXPEditCore {
 public:
  explicit TCustomXPEdit(gui::TComponent* owner);
  ~TCustomXPEdit() override;
  std::string ClassName() const override { return "TCustomXPEdit"; }
  std::string TextPropertyName() const override { return "Text"; }

  // ---- The public edit operations ----
  void ClearUndo() { FModel.ClearUndo(); }
  // Empties the text without a change notification (undo can bring it back).
  virtual void Clear();
  // The mouse position in client coordinates.
  TPoint GetCursorPos();
  // The width that shows the whole text (the current width before the window exists).
  virtual int GetAutoWidth();

  // ---- Text ----
  // The text (UTF-8); the same as UnicodeText.
  std::string Text() const { return FModel.Text(); }
  std::string UnicodeText() const { return FModel.Text(); }
  // Assigns the text, tells the edit (CM_TEXTCHANGED) when it changed, then clears undo.
  void SetText(std::string_view text) override;
  bool Modified() const { return FModified; }
  void SetModified(bool v) { FModified = v; }
  using TXPEditCore::Model;
  TXPEditModel& Model() { return FModel; }

  // ---- Properties ----
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TAlphaBitmap& BackImage() { return *FBackImage; }
  void SetBackImage(const TAlphaBitmap* image);
  gui::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(gui::TBorderStyle v);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor c);
  gui::TTextLayout Layout() const { return FLayout; }
  void SetLayout(gui::TTextLayout v);
  TXPLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TXPLookAndFeel v);
  char32_t PasswordChar() const { return FModel.PasswordChar(); }
  void SetPasswordChar(char32_t c) { FModel.SetPasswordChar(c); }
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor c);
  TColor SelectedTextColor() const { return FSelectedTextColor; }
  void SetSelectedTextColor(TColor c);
  // Registers or unregisters the edit with the transparent edits and recreates the window.
  virtual void SetTransparent(bool v);
  bool UseColor() const { return FUseColor; }
  void SetUseColor(bool v);
  // The control's own menu; nil uses the standard edit menu.
  gui::TPopupMenu* PopupMenu = nullptr;
  // The menu a right click shows: PopupMenu, else the standard menu bound to this edit with its
  // items enabled for the edit's state.
  virtual gui::TPopupMenu* GetPopupMenu();

  gui::TNotifyEvent OnChange;

  // ---- Value protocol ----
  bool IsValueChanged() override;
  void StoreValue() override;

  void Invalidate() override;
  void Loaded() override;
  void Dispatch(gui::TMessage& msg) override;

  // The text area (client less padding, frame and border rings and the bottom strip).
  TRect GetEditRect() override;

 protected:
  // ---- Model host ----
  void EditInvalidate() override;
  void EditCaretMoved() override;
  void EditChange() override;
  void EditTextSet() override;
  gui::TCanvas* MeasureCanvas() override { return HandleAllocated() ? &Canvas() : nullptr; }

  virtual void Change();
  virtual void CreateEditCaret();
  virtual void DestroyEditCaret();
  virtual void PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText, TColor frame);
  virtual void NumberTypeChanged() {}
  // Shows or hides an embedded button (a transparent edit shows it only while focused or hot);
  // runs on mouse enter and leave, focus changes and a change of Transparent. Nothing here.
  virtual void UpdateButtonVisibility() {}

  void CreateParams(gui::TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void DblClick() override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

  // Whether the edit draws with its own colours (xlfCustom or UseColor).
  bool UsesOwnColors() const { return FLookAndFeel == xlfCustom || FUseColor; }
  // The background colour by the rules of painting (read-only, disabled, own colours).
  TColor BackgroundColor();
  // Sets the needed height from the font (CM_FONTCHANGED).
  void AdjustHeight();
  // The text area's width changed (an embedded button shown or hidden): the model measures again.
  void ApplyAreaWidth();

  int FExtraDelta = 2;

 private:
  void WMChar(gui::TMessage& msg);
  void WMImeComposition(gui::TMessage& msg);
  void TextChanged();
  TPoint CaretPoint();
  void PlaceCaret();
  void ShowContextMenu(TPoint screen);
  void PaintBackgroundAndFrame(TColor back, TColor frame);

  bool FAutoSize = true;
  bool FModified = false;
  bool FUseColor = false;
  bool FNeedSelectAll = false;
  std::string FSavedText;
  gui::TBorderStyle FBorderStyle = gui::TBorderStyle::bsSingle;
  TColor FFrameColor = gui::clDefault, FSelectedColor = gui::clDefault, FSelectedTextColor = gui::clDefault;
  TXPLookAndFeel FLookAndFeel = xlfNative;
  std::unique_ptr<TAlphaBitmap> FBackImage;
  gui::TTextLayout FLayout = gui::TTextLayout::tlTop;
};

// The published edit with the number mode.
class TXPEdit : public TCustomXPEdit {
 public:
  explicit TXPEdit(gui::TComponent* owner) : TCustomXPEdit(owner) {}
  std::string ClassName() const override { return "TXPEdit"; }

  TNumberTypeEx NumberType() const { return FModel.NumberType(); }
  void SetNumberType(TNumberTypeEx type);
  TRadix NumberRadix() const { return FModel.NumberRadix(); }
  void SetNumberRadix(TRadix radix);
  TPrecision NumberPrecision() const { return FModel.NumberPrecision(); }
  void SetNumberPrecision(TPrecision precision);
  // The text as a number of the type; 0 for a text that is none.
  double NumberValue() const { return FModel.NumberValue(); }
  void SetNumberValue(double value) { FModel.SetNumberValue(value); }
};
