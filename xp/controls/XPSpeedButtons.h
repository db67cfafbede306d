// Speed buttons of the XPExtCtrls module: tool buttons that never take the focus, with an optional
// drop-down part at their right, radio-style groups (GroupIndex, AllowAllUp, Down), a link to an
// action, and two faces: the standard face (the library's images in look 1, the classic drawing in
// look 0) and the fading face, which has no frame and brightens its glyph and caption while the
// pointer is over it.
//
// TXPBaseCustomSpeedButton holds the state, the input and the painting frame; TXPCustomSpeedButton
// adds the glyph strip and the fading veil; TXPSpeedButton is the button forms place, with its
// action link TXPSpeedButtonActionLink.
//
// States: FState is the framework's TButtonState (bsUp, bsDisabled, bsDown while a press holds
// it, bsExclusive while it stays down in a group). The drawing state (GetDrawState) numbers the six
// cells of the face images: 0 flat at rest, 1 normal or hot, 2 pressed, 3 disabled, 4 down, 5 down
// and hot. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/Buttons.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPCaption.h"
#include "xp/XPControlBases.h"
#include "xp/XPFadeTimer.h"

enum TXPSpeedStyle { xssButton, xssDropDown };
enum TXPSpeedKind { xskStandard, xskFading };
// Why a button repaints (Redraw's argument; the base ignores it).
enum TXPRedrawReason { xrrChanged, xrrResized, xrrMoved, xrrFadeStep };

// The width of the drop-down part at the right of an xssDropDown button.
constexpr int kSpeedDropDownWidth = 13;
// The WParam of the mouse-enter and mouse-leave messages a button sends itself to bring its hot
// flag in line with the pointer: such a message never starts a fade.
constexpr gui::WPARAM kSpeedHotSyncMarker = 224;
// A fade has this many steps of kSpeedFadeInterval ms.
constexpr int kSpeedFadeSteps = 8;
constexpr gui::UINT kSpeedFadeInterval = 20;

// The constant alpha of the white veil over a fading glyph: step x strength x 4 fading in,
// (8 - step) x strength x 4 fading out, 0 for xfmNone.
int SpeedButtonVeilAlpha(xpfade::TXPFadeMode mode, int step, int strength);

class TXPBaseCustomSpeedButton : public TXPCustomTransparentControl {
 public:
  // 24 x 24, no tab stop, the parent's font and colour.
  explicit TXPBaseCustomSpeedButton(gui::TComponent* owner);
  ~TXPBaseCustomSpeedButton() override;
  std::string ClassName() const override { return "TXPBaseCustomSpeedButton"; }

  // Setters act on a change only and repaint.
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value);  // then UpdateExclusive
  // Only a grouped button goes down (GroupIndex 0 stays up); a down button goes up only with
  // AllowAllUp. Going down announces itself to the group (UpdateExclusive).
  bool Down() const { return FDown; }
  void SetDown(bool value);
  // Puts a down button up without the AllowAllUp test.
  void PutUp();
  gui::TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  // Not owned; forgotten when the menu is freed.
  void SetDropdownMenu(gui::TPopupMenu* menu);
  // 1 to 5; EInvalidOperation outside.
  int FadeStrength() const { return FFadeStrength; }
  void SetFadeStrength(int value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);  // then UpdateExclusive
  TXPSpeedKind Kind() const { return FKind; }
  void SetKind(TXPSpeedKind value);  // then UpdateGlyphState
  gui::TButtonLayout Layout() const { return FLayout; }
  void SetLayout(gui::TButtonLayout value);
  int Margin() const { return FMargin; }
  void SetMargin(int value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int value);
  // Outside loading, xssDropDown widens a button not wider than high by the drop-down part and
  // xssButton narrows a button wider than high by it.
  TXPSpeedStyle Style() const { return FStyle; }
  void SetStyle(TXPSpeedStyle value);

  gui::TButtonState State() const { return FState; }
  bool Hot() const { return FHot; }
  // A left press is in progress.
  bool Dragging() const { return FDragging; }
  // The drop-down part is shown pressed (its menu is open).
  bool DropdownDown() const { return FDropdownDown; }
  xpfade::TXPFadeMode FadeMode() const { return FFadeMode; }
  // 0 .. 8; rests at 8 after a fade.
  int FadeStep() const { return FFadeStep; }
  bool FadeRunning() const { return FFadeTimer != nullptr; }

  // The cell of the main face (see the header comment); the drop-down part's counts an open menu
  // as pressed.
  int GetDrawState();
  int GetDropDownState();
  // The client area less the drop-down part, and the drop-down part (empty without one).
  TRect MainFaceRect();
  TRect DropDownRect();

  // Enabling changes end a fade; enabling brings the hot flag in line with the pointer.
  void SetEnabled(bool value) override;
  void Loaded() override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // ---- Overridable steps, in this order ----
  // Whether the content moves one pixel right and down while pressed (true).
  virtual bool ShiftsWhenPressed();
  // The click: the control's click (OnClick, else the action).
  virtual void DoClick();
  // The face of kind xskStandard / xskFading over `face` (the main face).
  virtual void DrawStandardFace(gui::TCanvas& canvas, const TRect& face);
  virtual void DrawFadingFace(gui::TCanvas& canvas, const TRect& face);
  // The glyph with its top-left at `pos` (nothing here).
  virtual void DrawGlyph(gui::TCanvas& canvas, TPoint pos);
  // The caption into `rect` in `color`, by DrawControlText.
  virtual void DrawCaption(gui::TCanvas& canvas, const TRect& rect, TColor color);
  // Glyph and caption inside the face, in `color`.
  virtual void DrawContent(gui::TCanvas& canvas, const TRect& face, TColor color);
  // Places glyph and caption in `content` by Layout, Margin and Spacing.
  virtual void CalcButtonLayout(gui::TCanvas& canvas, const TRect& content, TPoint& glyphPos, TRect& captionRect);
  // True for xssDropDown.
  virtual bool HasDropDownPart();
  // Whether the button may stay down (true).
  virtual bool CanBeDown();
  // dcfSmoothText with SmoothDraw, dcfSunkenDisabled when disabled.
  virtual TXPDrawCaptionFlags GetTextDrawFlags();
  // Flags added to the text flags for the caption (none).
  virtual TXPDrawCaptionFlags GetCaptionFormat();
  // Whether a fading button's caption colour follows the fade (true).
  virtual bool CaptionFades();
  // Tells the parent's other controls that this button's group changed (CM_BUTTONPRESSED with the
  // group index and the button), except while loading or without a parent.
  virtual void UpdateExclusive();
  // Repaints.
  virtual void Redraw(TXPRedrawReason reason);
  // Brings glyph-derived state up to date (nothing here).
  virtual void UpdateGlyphState();
  // The size of one glyph image (none here).
  virtual TSize GlyphSize();

  void Paint() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

  // Sends the button the mouse-enter or mouse-leave message with the marker, as the control under
  // the pointer says.
  void SyncHotWithPointer();
  // Starts a fade (kind xskFading, enabled, not loading); any running fade is freed first.
  void StartFade(xpfade::TXPFadeMode mode);
  // Frees a running fade.
  void FreeFade();
  bool IsLoading() const { return (ComponentState() & gui::csLoading) != 0; }

  gui::TButtonState FState = gui::TButtonState::bsUp;
  xpfade::TXPFadeMode FFadeMode = xpfade::TXPFadeMode::xfmNone;
  int FFadeStep = 0;
  int FFadeStrength = 3;

 private:
  void ToggleDropDown();
  void PopupDropdownMenu();
  void ButtonPressed(gui::TMessage& msg);
  void DialogChar(gui::TMessage& msg);
  void EnabledChanged(gui::TMessage& msg);
  void FadeTick();
  // The three looks of the standard face.
  void DrawImageFace(gui::TCanvas& canvas, const TRect& face);
  void DrawNativeFace(gui::TCanvas& canvas, const TRect& face);
  void DrawNativePart(gui::TCanvas& canvas, const TRect& rect, bool pressed);

  int FMargin = -1;
  int FSpacing = 4;
  int FGroupIndex = 0;
  gui::TButtonLayout FLayout = gui::TButtonLayout::blGlyphLeft;
  TXPSpeedStyle FStyle = xssButton;
  gui::TPopupMenu* FDropdownMenu = nullptr;
  TXPSpeedKind FKind = xskStandard;
  bool FDown = false;
  bool FDragging = false;
  bool FAllowAllUp = false;
  bool FFlat = false;
  bool FHot = false;
  bool FDropdownDown = false;
  std::unique_ptr<gui::TTimer> FFadeTimer;
  // Cleared when the button is destroyed: what runs after an open menu returns asks it first.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The scratch image of a disabled button's grey glyph.
class T_AlphaBitmap : public TAlphaBitmap {
 public:
  std::string ClassName() const override { return "T_AlphaBitmap"; }
};

class TXPCustomSpeedButton : public TXPBaseCustomSpeedButton {
 public:
  explicit TXPCustomSpeedButton(gui::TComponent* owner);
  ~TXPCustomSpeedButton() override;
  std::string ClassName() const override { return "TXPCustomSpeedButton"; }

  // The glyph strip: NumGlyphs images side by side (an owned TAlphaBitmap).
  gui::TGraphic* Glyph() const { return FGlyph.get(); }
  // Copies the graphic (nil empties the glyph); GlyphChanged follows.
  void SetGlyph(const gui::TGraphic* value);
  int NumGlyphs() const { return FNumGlyphs; }
  // Taken into 1 .. 4.
  void SetNumGlyphs(int value);
  // The white silhouette blended over a fading glyph; nil unless the kind is xskFading.
  gui::TBitmap* VeilBitmap() const { return FVeilBitmap.get(); }

 protected:
  // NumGlyphs becomes Width div Height when the width is an exact multiple of the height (one for a
  // zero height), then UpdateGlyphState and a repaint.
  virtual void GlyphChanged();
  // The image of the strip for FState (bsDisabled while disabled): its number in TButtonState,
  // 0 when the strip has fewer images.
  virtual int GetGlyphIndex();

  void DrawGlyph(gui::TCanvas& canvas, TPoint pos) override;
  // Rebuilds the veil for kind xskFading (frees it otherwise).
  void UpdateGlyphState() override;
  TSize GlyphSize() override;

 private:
  std::unique_ptr<TAlphaBitmap> FGlyph;
  std::unique_ptr<gui::TBitmap> FVeilBitmap;
  int FNumGlyphs = 1;
};

class TXPSpeedButton : public TXPCustomSpeedButton {
 public:
  explicit TXPSpeedButton(gui::TComponent* owner) : TXPCustomSpeedButton(owner) {}
  std::string ClassName() const override { return "TXPSpeedButton"; }

 protected:
  gui::TControlActionLinkClass GetActionLinkClass() const override;
  // The control's properties; then the action's GroupIndex (when checking defaults or while the
  // button has none) and, for an empty glyph, the action's image from its list's Images drawn on
  // clFuchsia.
  void ActionChange(::TObject* sender, bool checkDefaults) override;
};

// The link of a speed button to its action: Checked follows as Down and GroupIndex as GroupIndex.
class TXPSpeedButtonActionLink : public gui::TControlActionLink {
 public:
  // EInvalidOperation unless the client is a TXPCustomSpeedButton.
  void AssignClient(::TObject* client) override;
  // The inherited test, a grouped client with AllowAllUp, and the action's Checked equal to Down.
  bool IsCheckedLinked() override;
  // The inherited test and the action's GroupIndex equal to the client's.
  bool IsGroupIndexLinked() override;
  void SetChecked(bool value) override;
  void SetGroupIndex(int value) override;

 protected:
  TXPCustomSpeedButton* FClient = nullptr;  // the same object as the control link's client
};
