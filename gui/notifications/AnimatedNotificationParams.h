// The parameter records of an animated notification: the look of its two bubble windows, how they
// appear and disappear, the attention animation of the small window and where both point.
// Plain values; a notification keeps its own copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gui/Graphics.h"
#include "platform/gui/Winapi.h"
#include "xp/XPUtils.h"

namespace gui {

// The font of a bubble's message.
struct TNotificationFont {
  std::string Name = "Segoe UI";
  int Size = 9;  // points
  TColor Color = clBlack;
  TFontStyles Style = 0;
};

// The look of one bubble window. `Size` 0 × 0 sizes the window to its content.
struct TWindowParams {
  HICON Icon = nullptr;  // none, or an icon the window copies
  std::string Message;
  TSize Size{0, 0};
  TColor BackColor = clWhite;
  TNotificationFont Font;
};

enum TNotificationWindowOption : uint8_t { woDrawFrame = 1, woDrawShadow = 2 };
using TNotificationWindowOptions = uint8_t;

enum TNotificationBehaviorOption : uint8_t { boKeepWithinAnchorBounds = 1 };
using TNotificationBehaviorOptions = uint8_t;

enum TTransitionAnimationKind { takNone, takFade, takSlide, takRoll };

struct TTransitionAnimation {
  TTransitionAnimationKind Kind = takNone;
  TXPDirection Direction = dirUp;
  int Duration = 0;  // milliseconds
};

enum TNotaBeneAnimationKind { nakNone, nakBounce, nakShake };

// The attention animation of the small window: every `Interval` ms one animation of `Duration` ms
// made of `Repeats` half waves (bounce) or full waves (shake) of `Amplitude` pixels.
struct TNotaBeneAnimation {
  TNotaBeneAnimationKind Kind = nakNone;
  int Interval = 0;  // 0: never
  int Duration = 0;
  int Repeats = 0;
  int Amplitude = 0;
  bool FadeAmplitude = false;  // halve the amplitude after each repeat
  TXPDirection Direction = dirUp;
  TXPOrientation Orientation = oriVertical;  // not used by the animation
};

struct TAnchorParams {
  HWND Control = nullptr;  // the window followed, or none
  TXPCorner Corner = crnLeftTop;
  TPoint Origin{0, 0};     // the screen point the bubbles point at
  int PopupDuration = 0;   // ms before both windows hide; 0: never
};

struct TAnimatedNotificationParams {
  TWindowParams N_B_Window;
  TWindowParams FullWindow;
  TNotificationWindowOptions WindowOptions = 0;
  TTransitionAnimation Transition;
  TNotaBeneAnimation NotaBene;
  TAnchorParams Anchor;
  TNotificationBehaviorOptions BehaviorOptions = 0;
  std::function<void()> BodyClickCallback;
  std::function<void()> CloseClickCallback;
};

}  // namespace gui
