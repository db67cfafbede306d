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
#include "xp/edits/XPEditInput.h"
#include "xp/edits/XPEditModel.h"

// The edit operations of the standard context menu. Each answers 0 on success; an exception inside
// becomes a failing status and never escapes.
struct IEditControl : IInterface {
  static constexpr GUID IID = MakeGUID("{51610887-021C-4817-9A48-10CF21259CF3}");
  virtual HRESULT Undo() = 0;
  virtual HRESULT CutToClipboard() = 0;
  virtual HRESULT CopyToClipboard() = 0;
  virtual HRESULT PasteFromClipboard() = 0;
  virtual HRESULT DeleteSelection() = 0;
  virtual HRESULT SelectAll() = 0;

 protected:
  ~IEditControl() = default;
};
constexpr GUID IID_IEditControl = IEditControl::IID;

class TCustomXPEdit : public TXPCustomControl,
                      public IEditControl,
                      protected IXPEditModelHost,
                      protected IXPEditTextMeasurer,
                      protected IXPEditCommands {
 public:
  explicit TCustomXPEdit(gui::TComponent* owner);
  ~TCustomXPEdit() override;
  std::string ClassName() const override { return "TCustomXPEdit"; }
  std::string TextPropertyName() const override { return "Text"; }

  // ---- IInterface (the edit's life is its owner's: no reference counting) ----
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

  // ---- IEditControl and the public edit operations ----
  HRESULT Undo() override;
  HRESULT CutToClipboard() override;
  HRESULT CopyToClipboard() override;
  HRESULT PasteFromClipboard() override;
  HRESULT DeleteSelection() override;
  HRESULT SelectAll() override;
  void ClearUndo() { FModel.ClearUndo(); }
  // Empties the text without a change notification (undo can bring it back).
  virtual void Clear();
  // Deletes the selected text.
  virtual void ClearSelection();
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
  bool CanUndo() const { return FModel.CanUndo(); }
  bool Modified() const { return FModified; }
  void SetModified(bool v) { FModified = v; }
  int SelStart() const { return FModel.SelStart(); }
  void SetSelStart(int v) { FModel.SetSelStart(v); }
  int SelLength() const { return FModel.SelLength(); }
  void SetSelLength(int v) { FModel.SetSelLength(v); }
  std::string SelText() const { return FModel.SelText(); }
  void SetSelText(std::string_view t) { FModel.SetSelText(t); }
  const TXPEditModel& Model() const { return FModel; }
  TXPEditModel& Model() { return FModel; }

  // ---- Properties ----
  bool AutoSelect = true;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TAlphaBitmap& BackImage() { return *FBackImage; }
  void SetBackImage(const TAlphaBitmap* image);
  gui::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(gui::TBorderStyle v);
  TEditCharCase CharCase() const { return FModel.CharCase(); }
  void SetCharCase(TEditCharCase v) { FModel.SetCharCase(v); }
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor c);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool v);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool v);
  gui::TTextLayout Layout() const { return FLayout; }
  void SetLayout(gui::TTextLayout v);
  TXPLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TXPLookAndFeel v);
  int MaxLength() const { return FModel.MaxLength(); }
  void SetMaxLength(int v) { FModel.SetMaxLength(v); }
  bool OEMConvert() const { return FModel.OEMConvert(); }
  void SetOEMConvert(bool v) { FModel.SetOEMConvert(v); }
  char32_t PasswordChar() const { return FModel.PasswordChar(); }
  void SetPasswordChar(char32_t c) { FModel.SetPasswordChar(c); }
  bool ReadOnly() const { return FModel.ReadOnly(); }
  void SetReadOnly(bool v);
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor c);
  TColor SelectedTextColor() const { return FSelectedTextColor; }
  void SetSelectedTextColor(TColor c);
  bool Transparent() const { return FTransparent; }
  // Registers or unregisters the edit with the transparent edits and recreates the window.
  virtual void SetTransparent(bool v);
  bool UseColor() const { return FUseColor; }
  void SetUseColor(bool v);
  bool Hot() const { return FHot; }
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
  virtual TRect GetEditRect();
  // The area kept for an embedded button; empty here.
  virtual TRect GetButtonRect() { return TRect{}; }

 protected:
  // ---- Model host ----
  void EditInvalidate() override;
  void EditCaretMoved() override;
  void EditChange() override;
  void EditTextSet() override;
  void PartialExtents(std::u32string_view text, std::vector<int>& extents) override;
  int Overhang() override;
  // ---- Key and character steps ----
  void EditMoveCaret(int position) override;
  void EditStep(const std::function<void()>& step) override;
  void EditCopy() override;
  void EditCut() override;
  void EditPaste() override;
  void EditUndo() override;

  virtual void Change();
  // Moves the caret, extending the selection while Shift is held or a mouse selection runs.
  virtual void SetCaretPosition(int p);
  virtual void CreateEditCaret();
  virtual void DestroyEditCaret();
  virtual void UpdateHotTrack(bool hot);
  virtual void InsertText(std::string_view text);
  virtual void CancelMouseSelect();
  virtual void PaintText(const TRect& rect, TColor back, TColor text, TColor selBack, TColor selText, TColor frame);
  virtual void UpdateCursor();
  virtual int GetTextHeight();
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
  // Runs an interface operation in a key handler: a failing status raises again.
  static void Check(HRESULT status);
  // The text area's width changed (an embedded button shown or hidden): the model measures again.
  void ApplyAreaWidth();

  TXPEditModel FModel;
  int FFrameSize = 0, FBorderSize = 1;
  int FExtraDelta = 2;
  int FSuppressChange = 0;
  int FSuppressKeyPress = 0;
  bool FHot = false;
  bool FInTextChanging = false;
  bool FExternalTextChanging = false;

 private:
  // Runs `measure` on a DC with the font: the canvas's, or a memory DC before the window exists.
  void WithMeasureDC(const std::function<void(gui::HDC)>& measure);
  void WMChar(gui::TMessage& msg);
  void WMImeComposition(gui::TMessage& msg);
  void TextChanged();
  TPoint CaretPoint();
  void PlaceCaret();
  bool InTextArea(TPoint p);
  void ShowContextMenu(TPoint screen);
  void PaintBackgroundAndFrame(TColor back, TColor frame);

  bool FAutoSize = true;
  bool FMouseSelect = false;
  bool FModified = false;
  bool FHideSelection = true;
  bool FTransparent = false, FHotTrack = false;
  bool FUseColor = false;
  bool FNeedSelectAll = false;
  bool FCaretCreated = false;
  TXPEditCharInput FCharInput;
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
