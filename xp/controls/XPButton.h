// The flat image buttons, the hover scroll box and the caption panel of the control library
// (module XPButton).
//
// TXPCustomButton is an owner-drawn flat button with state colours, a state for a dropped-down
// menu, an optional toggle (CanBeDown), default and cancel keys and a modal result; TXPButton shows
// one of six bitmaps, TXPButtonEx one of six image-list indexes. TXPScrollBox scrolls its children
// vertically while the mouse rests on one of two thin arrow buttons above and below it.
// TXPPanel draws its caption in a tab with slanted sides on one of its edges, with optional grip
// lines beside it. The buttons' pictures are built in; the scroll buttons' arrows are the bitmap
// resources "ARROWUP" and "ARROWDOWN" (9 x 4, monochrome). Main thread.
#pragma once

#include <memory>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ScrollingWinControl.h"
#include "xp/XPControlBases.h"

namespace xpbutton {
enum TXPButtonState { xbsNone, xbsHot, xbsPressed, xbsMenuDropped };
}  // namespace xpbutton

enum TMouseState { msEntered, msLeaved };
using TXPMouseHoverEvent = std::function<void(::TObject* sender, TMouseState state)>;

class TXPCustomButton : public TXPCustomControl {
 public:
  explicit TXPCustomButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPCustomButton"; }

  // The setters below repaint on a change.
  gui::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(gui::TAlignment v);
  bool CanBeDown() const { return FCanBeDown; }
  void SetCanBeDown(bool v) { FCanBeDown = v; }
  bool Down() const { return FDown; }
  void SetDown(bool v);
  TColor DownColor() const { return FDownColor; }
  void SetDownColor(TColor v);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor v);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor v);
  TColor HotFrameColor() const { return FHotFrameColor; }
  void SetHotFrameColor(TColor v);
  TColor PressedColor() const { return FPressedColor; }
  void SetPressedColor(TColor v);
  bool MultilineCaption() const { return FMultilineCaption; }
  void SetMultilineCaption(bool v);
  bool OnlyDrawBitmap() const { return FOnlyDrawBitmap; }
  void SetOnlyDrawBitmap(bool v);
  bool ShiftOnPress() const { return FShiftOnPress; }
  void SetShiftOnPress(bool v);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  bool Default() const { return FDefault; }
  // With a window, every button of this class on the form is told the focused control again.
  void SetDefault(bool v);
  gui::TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(gui::TModalResult v) { FModalResult = v; }

  xpbutton::TXPButtonState State() const { return FState; }
  // A button with MenuDropped always takes xbsMenuDropped; repaints on a change.
  void SetState(xpbutton::TXPButtonState v);
  bool MenuDropped() const { return FMenuDropped; }
  // Stores the flag, then the state follows the pointer.
  void SetMenuDropped(bool v);
  // Whether Enter clicks the button: it holds the focus, or the focus is on no button of this class
  // and the button is Default.
  bool Active();

  TXPMouseHoverEvent OnMouseHover;

  // When enabled, the parent form's ModalResult becomes the button's; then the framework's click.
  void Click() override;
  void Dispatch(gui::TMessage& msg) override;

  // Gives the button the grey scheme: font colour cl3DDkShadow, FrameColor clBtnFace less 30 per
  // channel, Color clBtnFace plus 10, HotColor Color plus 10, HotFrameColor FrameColor less 15,
  // DownColor and PressedColor clBtnFace (channels kept within 0..255).
  void ApplyDefaultColors();

 protected:
  virtual void DoMouseHover(TMouseState state);
  // Draws image and caption into the rectangle left inside the frame.
  virtual void DrawStateImage(TRect& rect) = 0;
  // Before the frame; may change the rectangle. Nothing here.
  virtual void DrawBeforeFrame(TRect& rect);
  // The caption in the button's font, shifted one pixel while pressed with ShiftOnPress.
  void DrawCaption(const TRect& rect);
  // Where an image of the size is centred in the rectangle (never left of or above it).
  static TPoint CenteredImagePos(const TRect& rect, TSize size);
  bool Pressed() const { return FState == xpbutton::xbsPressed; }
  bool Hot() const { return FState == xpbutton::xbsHot; }

  void Paint() override;
  void CreateWnd() override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

  gui::TAlignment FAlignment = gui::TAlignment::taCenter;
  bool FCanBeDown = false, FDown = false;
  TColor FDownColor = gui::clBtnFace, FFrameColor = gui::clWindowFrame, FHotColor = 0xD2BDB6;
  TColor FHotFrameColor = 0x6A240A, FPressedColor = 0xB59285;
  xpbutton::TXPButtonState FState = xpbutton::xbsNone;
  bool FMenuDropped = false, FMouseTrack = false, FMultilineCaption = false, FOnlyDrawBitmap = false;
  bool FCancel = false, FDefault = false, FActive = false, FShiftOnPress = true, FTransparent = false;
  gui::TModalResult FModalResult = gui::mrNone;

 private:
  // xbsHot when the pointer lies in the client area over the button's own window, else xbsNone.
  void FollowPointer();
};

class TXPButton : public TXPCustomButton {
 public:
  explicit TXPButton(gui::TComponent* owner);
  ~TXPButton() override;
  std::string ClassName() const override { return "TXPButton"; }

  // Each setter copies the bitmap; Bitmap and PressedBitmap repaint.
  gui::TBitmap& Bitmap() { return *FBitmap; }
  void SetBitmap(const gui::TBitmap* v);
  gui::TBitmap& DownBitmap() { return *FDownBitmap; }
  void SetDownBitmap(const gui::TBitmap* v) { FDownBitmap->Assign(v); }
  gui::TBitmap& HotBitmap() { return *FHotBitmap; }
  void SetHotBitmap(const gui::TBitmap* v) { FHotBitmap->Assign(v); }
  gui::TBitmap& PressedBitmap() { return *FPressedBitmap; }
  void SetPressedBitmap(const gui::TBitmap* v);
  gui::TBitmap& DarkBitmap() { return *FDarkBitmap; }
  void SetDarkBitmap(const gui::TBitmap* v) { FDarkBitmap->Assign(v); }
  gui::TBitmap& LightBitmap() { return *FLightBitmap; }
  void SetLightBitmap(const gui::TBitmap* v) { FLightBitmap->Assign(v); }

  // The bitmap the current state shows: DownBitmap when down, else HotBitmap (hot) or
  // PressedBitmap (pressed); when that is empty DarkBitmap on a dark Color (R + G + B < 150) or
  // LightBitmap on a light one (> 600); when still empty Bitmap. Nil when all are empty.
  gui::TBitmap* CurrentBitmap();
  // The disabled picture: every pixel but the transparent colour becomes grey of luminance
  // Y = (77 R + 151 G + 28 B) shr 8, raised by round((200 - Y) x 0.75) when Y < 200.
  static void MakeDisabledImage(gui::TBitmap& bitmap, TColor transparentColor);

 protected:
  void DrawStateImage(TRect& rect) override;

 private:
  void DrawImage(gui::TBitmap* bitmap, TPoint at);
  std::unique_ptr<gui::TBitmap> FBitmap, FDownBitmap, FHotBitmap, FPressedBitmap, FDarkBitmap, FLightBitmap;
};

class TXPButtonEx : public TXPCustomButton {
 public:
  explicit TXPButtonEx(gui::TComponent* owner);
  ~TXPButtonEx() override;
  std::string ClassName() const override { return "TXPButtonEx"; }

  // The index setters repaint on a change.
  int BitmapIndex() const { return FBitmapIndex; }
  void SetBitmapIndex(int v) { SetIndex(FBitmapIndex, v); }
  int DownBitmapIndex() const { return FDownBitmapIndex; }
  void SetDownBitmapIndex(int v) { SetIndex(FDownBitmapIndex, v); }
  int HotBitmapIndex() const { return FHotBitmapIndex; }
  void SetHotBitmapIndex(int v) { SetIndex(FHotBitmapIndex, v); }
  int PressedBitmapIndex() const { return FPressedBitmapIndex; }
  void SetPressedBitmapIndex(int v) { SetIndex(FPressedBitmapIndex, v); }
  int DarkBitmapIndex() const { return FDarkBitmapIndex; }
  void SetDarkBitmapIndex(int v) { SetIndex(FDarkBitmapIndex, v); }
  int LightBitmapIndex() const { return FLightBitmapIndex; }
  void SetLightBitmapIndex(int v) { SetIndex(FLightBitmapIndex, v); }
  gui::TCustomImageList* Images() const { return FImages; }
  // Moves the change link to the new list, asks it for a free notification and repaints; a freed
  // list leaves Images empty.
  void SetImages(gui::TCustomImageList* v);

  // The index chosen as for TXPButton's bitmaps, an index counting as missing unless it lies in
  // the list; -1 when none applies.
  int CurrentIndex();
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

 protected:
  void DrawStateImage(TRect& rect) override;

 private:
  void SetIndex(int& field, int value);
  bool ValidIndex(int index) const;
  int FBitmapIndex = -1, FDownBitmapIndex = -1, FHotBitmapIndex = -1, FPressedBitmapIndex = -1;
  int FDarkBitmapIndex = -1, FLightBitmapIndex = -1;
  gui::TCustomImageList* FImages = nullptr;
  std::unique_ptr<gui::TChangeLink> FImageChangeLink;
};

// The thin arrow buttons of the scroll box: 11 high, Color $C8D0D4, FrameColor clBtnShadow, no
// anchors, hidden at creation; white lines along three edges inside the frame.
class TXPScrollUpButton : public TXPButton {
 public:
  explicit TXPScrollUpButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPScrollUpButton"; }

 protected:
  void DrawBeforeFrame(TRect& rect) override;
};

class TXPScrollDownButton : public TXPButton {
 public:
  explicit TXPScrollDownButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPScrollDownButton"; }

 protected:
  void DrawBeforeFrame(TRect& rect) override;
};

class TXPScrollBox : public gui::TScrollingWinControl {
 public:
  explicit TXPScrollBox(gui::TComponent* owner);
  ~TXPScrollBox() override;
  std::string ClassName() const override { return "TXPScrollBox"; }

  gui::TBorderStyle BorderStyle() const { return FBorderStyle; }
  // bsSingle gives a sunken client edge; a change recreates the window.
  void SetBorderStyle(gui::TBorderStyle v);
  unsigned ScrollDelta() const { return FScrollDelta; }
  void SetScrollDelta(unsigned v) { FScrollDelta = v; }
  // The hover timer's interval in milliseconds.
  unsigned ScrollDelay() const { return FTimer->Interval(); }
  void SetScrollDelay(unsigned v) { FTimer->SetInterval(v); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  bool EnableScrollButtons() const { return FEnableScrollButtons; }
  void SetEnableScrollButtons(bool v);
  // The total vertical scroll so far: 0 at the top, negative after scrolling towards the end.
  int Position() const { return FPosition; }
  // Scrolls by the difference.
  void SetPosition(int v);
  // Position 0 without scrolling; both buttons hidden.
  void Reset();
  // With buttons enabled: the top one visible while Position < 0, the bottom one while the lowest
  // visible child ends below the client height; otherwise both hidden.
  void UpdateScrollButtons();
  // One step of the running hover scroll: ScrollDelta pixels towards the top of the content
  // (entered top button) or towards its end; never past the top nor past the end of the content.
  void ScrollStep();

  TXPScrollUpButton* TopButton() const { return FTopButton; }
  TXPScrollDownButton* BottomButton() const { return FBottomButton; }
  gui::TTimer& Timer() { return *FTimer; }
  gui::TNotifyEvent OnScroll;

  void SetBounds(int left, int top, int width, int height) override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void CreateWnd() override;
  void AlignControls(gui::TControl* control, TRect& rect) override;

 private:
  void PlaceScrollButtons();
  void ButtonHover(bool top, TMouseState state);

  TXPScrollDownButton* FBottomButton = nullptr;
  TXPScrollUpButton* FTopButton = nullptr;
  int FPosition = 0;
  unsigned FScrollDelta = 1;
  bool FScrollUp = false;
  std::unique_ptr<gui::TTimer> FTimer;
  bool FEnableScrollButtons = true;
  gui::TBorderStyle FBorderStyle = gui::TBorderStyle::bsSingle;
  bool FTransparent = false;
};

enum TCaptionPos { cpTop, cpLeft, cpRight, cpBottom };

class TXPPanel : public gui::TPanel {
 public:
  explicit TXPPanel(gui::TComponent* owner);
  ~TXPPanel() override;
  std::string ClassName() const override { return "TXPPanel"; }

  // The setters repaint on a change.
  TCaptionPos CaptionPos() const { return FCaptionPos; }
  void SetCaptionPos(TCaptionPos v);
  bool DrawLines() const { return FDrawLines; }
  void SetDrawLines(bool v);
  bool ShowTab() const { return FShowTab; }
  void SetShowTab(bool v);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);

  // Whether the client point lies on the caption: in the tab's quadrilateral with a tab, else in
  // the rectangle from (2, 2), as long as the caption along it and reaching the far edge across.
  bool IsPointOnCaptionText(int x, int y);
  // The caption's text width in the panel's font.
  int CaptionWidth();
  // The edge images, built on first use: horizontal 7 x 14 and vertical 14 x 7, four each.
  gui::TCustomImageList& HorzEdgeImages();
  gui::TCustomImageList& VertEdgeImages();

 protected:
  void Paint() override;

 private:
  void PaintTabCaption(int w);
  void PaintPlainCaption(int w);
  void PaintGripLines(int w);
  std::unique_ptr<gui::TImageList> FHorzEdgeImages;
  std::unique_ptr<gui::TImageList> FVertEdgeImages;
  TCaptionPos FCaptionPos = cpTop;
  bool FDrawLines = false;
  bool FShowTab = true;
  bool FTransparent = false;
};
