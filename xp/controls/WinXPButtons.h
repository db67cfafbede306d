// The library's own push button and check controls (module WinXPButtons): TXPBitBtn, the push
// button with an optional glyph, the framework's bit-button kinds, default and cancel behaviour
// and the shield icon; TXPCheckBox with two or three states and TXPRadioButton grouped by parent
// and GroupIndex. They draw in the look of the look-and-feel mode (0 the system's classic frames,
// 1 the library's own images) or, with LookAndFeel xlfCustom, from the control's images and
// colours.
//
// The module's glyph cache (xpbuttons::TResourceManager) loads everything on its first use: the
// bit-button glyphs "BBOK" ... "BBALL" from the first module holding them, the alpha images
// "XPPUSHBUTTON" (five 20 x 23 faces: normal, hot, pressed, disabled, defaulted), "XPCHECKBOX"
// (twelve 13 x 13 cells: unchecked, checked, mixed, each normal, hot, pressed, disabled) and
// "XPRADIOBUTTON" (eight cells: unchecked, checked), and the small shield stock icon.
// Main thread.
#pragma once

#include <memory>

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPControlBases.h"
#include "xp/XPControlLook.h"

// The themed-button details, in the framework's order: a family's states run normal, hot,
// pressed, disabled (and defaulted for the push button).
enum TThemedButton {
  tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled, tbPushButtonDefaulted,
  tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed,
  tbRadioButtonUncheckedDisabled, tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed,
  tbRadioButtonCheckedDisabled,
  tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled,
  tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed, tbCheckBoxCheckedDisabled,
  tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled,
};

enum TXPButtonStyle { xpbsOffice, xpbsWindows };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

namespace xpbuttons {

class TResourceManager {
 public:
  // The glyph of a kind (two cells: enabled, disabled); an empty bitmap for bkCustom.
  static gui::TBitmap* BitBtnGlyph(TBitBtnKind kind);
  static TAlphaImage* PushButton();
  static TAlphaImage* CheckBox();
  static TAlphaImage* RadioButton();
  // Nil when the layer has no shield icon.
  static gui::HICON ShieldIcon();
};

// Frees the cache (the icon is destroyed); the next use loads again.
void FreeButtonResources();

}  // namespace xpbuttons

class TWinXPCustomButtonControl : public TXPCustomControl {
 public:
  explicit TWinXPCustomButtonControl(gui::TComponent* owner);
  std::string ClassName() const override { return "TWinXPCustomButtonControl"; }

  bool WordWrap() const { return FWordWrap; }
  // Recreates the window.
  void SetWordWrap(bool v);
  TXPLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TXPLookAndFeel v);
  bool Pressed() const { return FPressed; }
  void SetPressed(bool v);
  bool Hot() const { return FHot; }

  // Runs Click.
  virtual void PerformClick();
  void WndProc(gui::TMessage& msg) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  virtual void MousePress();
  // While the button is held: pressed follows whether the point is inside the client area.
  virtual void MouseTrack(TPoint p);
  virtual void MouseRelease();
  // The theme detail of the current state.
  virtual int GetStateDetail(bool enabled, bool pressed, bool hot) = 0;

  void CreateParams(gui::TCreateParams& params) override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

  bool FMouseDown = false;
  bool FSpaceDown = false;
  bool FPressed = false;
  bool FHot = false;
  bool FWordWrap = false;
  TXPLookAndFeel FLookAndFeel = xlfNative;
};

class TWinXPCustomButton : public TWinXPCustomButtonControl {
 public:
  explicit TWinXPCustomButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TWinXPCustomButton"; }

  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  bool Default() const { return FDefault; }
  // Every push button of the form recomputes whether it is drawn as the active one.
  void SetDefault(bool v);
  gui::TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(gui::TModalResult v) { FModalResult = v; }
  TXPButtonStyle Style() const { return FStyle; }
  void SetStyle(TXPButtonStyle v);
  // Drawn as the default button: focused, or Default while the focus is on no push button.
  bool Active();
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor c);
  TColor PressedColor() const { return FPressedColor; }
  void SetPressedColor(TColor c);
  TColor HotFrameColor() const { return FHotFrameColor; }
  void SetHotFrameColor(TColor c);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor c);
  bool DrawFocusRect() const { return FDrawFocusRect; }
  void SetDrawFocusRect(bool v);
  TAlphaBitmap& CustomImage() { return *FCustomImage; }
  void SetCustomImage(const TAlphaBitmap* image);

  // When enabled, the parent form's ModalResult becomes the button's; then OnClick.
  void Click() override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // True unless a framework style is active.
  virtual bool ShiftsWhenPressed();
  virtual void DrawCaption(const TRect& rect, TColor textColor);
  virtual void DrawContent(const TRect& rect, TColor textColor);
  virtual void DrawFace(TColor textColor, const TRect& rect, bool drawCaption, bool hot, bool pressed, bool enabled,
                        const TRect* clip);
  int GetStateDetail(bool enabled, bool pressed, bool hot) override;
  void Paint() override;

  bool FCancel = false, FDefault = false;
  gui::TModalResult FModalResult = gui::mrNone;
  TXPButtonStyle FStyle = xpbsWindows;
  TColor FHotColor = 0xD2BDB6, FPressedColor = 0xB59285, FHotFrameColor = 0x6A240A, FFrameColor = gui::clWindowFrame;
  std::unique_ptr<TAlphaBitmap> FCustomImage;
  bool FDrawFocusRect = true;

 private:
  void PaintFlatFace(TColor textColor);
};

class TXPCustomBitBtn : public TWinXPCustomButton {
 public:
  explicit TXPCustomBitBtn(gui::TComponent* owner);
  ~TXPCustomBitBtn() override;
  std::string ClassName() const override { return "TXPCustomBitBtn"; }

  gui::TBitmap& Glyph() { return *FGlyph; }
  // Copies the bitmap; a width that is n times the height makes NumGlyphs n.
  void SetGlyph(const gui::TBitmap* glyph);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int n);
  gui::TButtonLayout Layout() const { return FLayout; }
  void SetLayout(gui::TButtonLayout v);
  int Margin() const { return FMargin; }
  // -1 (centred) and above; other values are ignored.
  void SetMargin(int v);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int v);
  // A kind other than bkCustom only while Default, Cancel and ModalResult still match it and the
  // glyph was not changed since.
  TBitBtnKind Kind();
  void SetKind(TBitBtnKind kind);
  bool ShowShieldIcon() const { return FShowShieldIcon; }
  void SetShowShieldIcon(bool v);

  // bkHelp shows the first help context from the button up through its parents (no OnClick);
  // bkClose closes the parent form; otherwise the push button's click. A help button whose
  // parents have no help context clicks as an ordinary button.
  void Click() override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  void DrawContent(const TRect& rect, TColor textColor) override;

  std::unique_ptr<gui::TBitmap> FGlyph;
  gui::TButtonLayout FLayout = gui::TButtonLayout::blGlyphLeft;
  int FMargin = -1, FSpacing = 4, FNumGlyphs = 1;
  TBitBtnKind FKind = bkCustom;
  bool FModifiedGlyph = false;
  bool FShowShieldIcon = false;

 private:
  void GlyphChanged();
  bool FSettingKind = false;
};

class TXPBitBtn : public TXPCustomBitBtn {
 public:
  explicit TXPBitBtn(gui::TComponent* owner) : TXPCustomBitBtn(owner) {}
  std::string ClassName() const override { return "TXPBitBtn"; }
};

class TXPCheckControl : public TWinXPCustomButtonControl {
 public:
  explicit TXPCheckControl(gui::TComponent* owner);
  ~TXPCheckControl() override;
  std::string ClassName() const override { return "TXPCheckControl"; }

  gui::TAlignment Alignment() const { return FAlignment; }
  // taRightJustify (the default): the box left of the caption; taLeftJustify: right of it.
  void SetAlignment(gui::TAlignment v);
  bool DrawFocusRect() const { return FDrawFocusRect; }
  void SetDrawFocusRect(bool v);
  gui::TPicture& CheckImage() { return *FCheckImage; }
  void SetCheckImage(const gui::TPicture* picture);

  virtual bool GetChecked() = 0;
  virtual void SetChecked(bool v) = 0;
  virtual void Toggle() = 0;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  virtual void DrawContent(TColor backColor, TColor textColor);
  virtual int GetThemePart() = 0;
  virtual int GetFirstStateDetail() = 0;
  virtual TAlphaImage* GetGlyphImage() = 0;
  virtual gui::UINT GetClassicFlags() = 0;
  // The box size: 13 x 13, or the width of CheckImage's picture in the custom look.
  TSize CheckSize();
  // 3 when disabled, else 2 when pressed, else 1 when hot, else 0.
  int StateOffset();
  void CreateHandle() override;
  void Paint() override;

  gui::TAlignment FAlignment = gui::TAlignment::taRightJustify;
  bool FDrawFocusRect = true;
  int FSavedState = 0;
  std::unique_ptr<gui::TPicture> FCheckImage;

 private:
  void AdjustHeight();
};

class TXPCheckBox : public TXPCheckControl {
 public:
  explicit TXPCheckBox(gui::TComponent* owner) : TXPCheckControl(owner) {}
  std::string ClassName() const override { return "TXPCheckBox"; }

  bool AllowGrayed = false;
  TCheckBoxState State() const { return FState; }
  // On a change: stores and, unless the mouse button or Space is down or the control is loading,
  // clicks without toggling (OnClick fires for a change made by program); repaints.
  void SetState(TCheckBoxState v);
  bool GetChecked() override { return FState == cbChecked; }
  void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
  // unchecked -> grayed (AllowGrayed) or checked; checked -> unchecked; grayed -> checked.
  void Toggle() override;
  // Ignored while a click runs; toggles unless suppressed; then OnClick.
  void Click() override;

  bool IsValueChanged() override { return FState != FSavedState; }
  void StoreValue() override { FSavedState = FState; }

 protected:
  int GetStateDetail(bool enabled, bool pressed, bool hot) override;
  int GetThemePart() override { return 3; }
  int GetFirstStateDetail() override { return tbCheckBoxUncheckedNormal; }
  TAlphaImage* GetGlyphImage() override { return xpbuttons::TResourceManager::CheckBox(); }
  gui::UINT GetClassicFlags() override;

 private:
  TCheckBoxState FState = cbUnchecked;
  bool FInClick = false, FDisableToggle = false;
};

class TXPRadioButton : public TXPCheckControl {
 public:
  explicit TXPRadioButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPRadioButton"; }

  int GroupIndex() const { return FGroupIndex; }
  // On a change (not while loading) unchecks the button.
  void SetGroupIndex(int v);
  bool GetChecked() override { return FChecked; }
  // Checking unchecks the other radio buttons of the same parent and group, then OnClick.
  void SetChecked(bool v) override;
  void Toggle() override { SetChecked(true); }
  // Nothing: a release of the mouse raises no OnClick of its own.
  void Click() override {}
  // Space released: OnClick (without checking) only while not checked.
  void PerformClick() override;
  void Loaded() override;
  void Dispatch(gui::TMessage& msg) override;

  bool IsValueChanged() override { return static_cast<int>(FChecked) != FSavedState; }
  void StoreValue() override { FSavedState = FChecked; }

 protected:
  int GetStateDetail(bool enabled, bool pressed, bool hot) override;
  int GetThemePart() override { return 2; }
  int GetFirstStateDetail() override { return tbRadioButtonUncheckedNormal; }
  TAlphaImage* GetGlyphImage() override { return xpbuttons::TResourceManager::RadioButton(); }
  gui::UINT GetClassicFlags() override;

 private:
  void UncheckSiblings();
  bool FChecked = false;
  int FGroupIndex = 0;
};
