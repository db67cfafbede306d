// One speech-bubble window of an animated notification: a borderless layered window that never
// takes the focus, sizes itself to its icon and message, draws a rounded bubble with an ear that
// points back at the anchor, and appears and disappears with a fade, slide or roll transition
// driven by a window timer. Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/notifications/AnimatedNotificationParams.h"

namespace gui {

// The close button of the full window: two pictures chosen by the back colour's luminance ("DARK"
// on light colours, "LIGHT" on dark ones) and the hot state under the mouse.
class TAnimatedCloseButton {
 public:
  explicit TAnimatedCloseButton(TColor backColor);
  // "ANIMCLOSEDARK" or "ANIMCLOSELIGHT" for a back colour.
  static std::string ImageNameFor(TColor backColor);
  const std::string& ImageName() const { return FName; }
  int Width() const { return FImage.Width(); }
  int Height() const { return FImage.Height(); }
  bool Hot() const { return FHot; }
  void SetHot(bool hot) { FHot = hot; }
  const TPngImage& Picture() const { return FHot ? FImageHot : FImage; }

  TRect Bounds;  // window coordinates

 private:
  std::string FName;
  TPngImage FImage, FImageHot;
  bool FHot = false;
};

class TAnimatedNotificationControl {
 public:
  // The window is created hidden and sized at once. `earSide` is the side the ear sits on.
  TAnimatedNotificationControl(const TWindowParams& params, bool showCloseButton, const TTransitionAnimation& transition,
                               TNotificationWindowOptions options, TXPDirection earSide, HWND owner);
  ~TAnimatedNotificationControl();
  TAnimatedNotificationControl(const TAnimatedNotificationControl&) = delete;
  TAnimatedNotificationControl& operator=(const TAnimatedNotificationControl&) = delete;

  HWND Handle() const { return FHandle; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int EarSize() const { return FEarSize; }
  TXPDirection EarSide() const { return FEarSide; }
  TColor StartColor() const { return FStartColor; }
  TColor EndColor() const { return FEndColor; }
  TColor FrameColor() const { return FFrameColor; }
  const TAnimatedCloseButton* CloseButton() const { return FCloseBtn.get(); }
  BYTE Alpha() const { return FAlpha; }
  // The part of the window showing the bubble during a slide or roll (the whole window otherwise).
  TRect VisiblePart() const;
  bool Visible() const;
  // Whether a transition is running (+1 showing, -1 hiding, 0 idle).
  int Sign() const { return FSign; }
  TPoint Position() const;

  // Shows with the transition; nothing when already visible.
  void TransShow();
  // Hides with the transition, then runs `finish` once; nothing when already hidden.
  void TransHide(std::function<void()> finish = nullptr);
  // Hides at once without running any finish procedure.
  void HideNow();
  // Moves the window to `pos`, limited to `bounds` when given (the edge the ear sits on wins), and
  // repaints it when visible.
  void TransMove(TPoint pos, const TRect* bounds);
  // Moves the window without limits or repainting (the attention animation).
  void MoveTo(TPoint pos);

  TPoint FOrigDelta{0, 0};  // offset from the anchor corner
  std::function<void(bool showing)> FOnShowingChanged;
  std::function<void()> FOnMouseEnter, FOnMouseLeave, FOnBodyClick, FOnCloseBtnClick;

 private:
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void InitSize(const TWindowParams& params);
  TRect BubbleRect() const;
  void DrawBubble();
  void SetBubbleRegion();
  void UpdateLayered();
  void StartTimer();
  void Tick();
  void EndHide();
  int SlideLength() const;

  HWND FHandle = nullptr;
  HICON FIcon = nullptr;
  std::string FMessage;
  TNotificationFont FFont;
  std::unique_ptr<TAnimatedCloseButton> FCloseBtn;
  TXPDirection FEarSide;
  TColor FStartColor = 0, FEndColor = 0, FFrameColor = 0;
  TNotificationWindowOptions FOptions;
  TTransitionAnimation FTransition;
  bool FSizeInitialized = false;
  int FWidth = 0, FHeight = 0, FEarSize = 0;
  std::vector<uint32_t> FBitmap, FBitmapEmpty;  // premultiplied 0xAARRGGBB, FWidth × FHeight
  BYTE FAlpha = 0;
  int FSign = 0;
  int FDelta = 0;   // pixels of the bubble shown during a slide or roll
  std::function<void()> FFinish;
  bool FMouseInside = false;
};

}  // namespace gui
