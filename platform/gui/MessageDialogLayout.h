// The layout of a message dialog, shared by the framework's dialog (MessageDialog.h) and the host's
// own (xp/forms/ClientMessageDialog.h): an optional icon, a word-wrapped message and a row of buttons,
// in dialog units of the dialog font (horizontal units x average letter width / 4, vertical units x
// text height / 8, rounded): margins 8, spacing 10, buttons 50 x 14 with 4 between them, the icon
// 32 x 32 pixels. A pure function of the measured font and message; each dialog adds its captions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace gui {

// The buttons, in the order they stand in a dialog; a button's index is its bit in a button set.
inline constexpr int kMessageButtonCount = 11;
struct TMessageButtonKind {
  const char* Name;  // the control's name
  int ModalResult;   // 0 for Help, which does not close the dialog
};
inline constexpr TMessageButtonKind kMessageButtonKinds[kMessageButtonCount] = {
    {"Yes", 6},    {"No", 7},       {"OK", 1},        {"Cancel", 2}, {"Abort", 3}, {"Retry", 4},
    {"Ignore", 5}, {"All", 12},     {"NoToAll", 13},  {"YesToAll", 14}, {"Help", 0},
};
// The indexes of the buttons that choose the default and the cancel button.
inline constexpr int kMessageButtonYes = 0, kMessageButtonNo = 1, kMessageButtonOK = 2, kMessageButtonCancel = 3,
                     kMessageButtonRetry = 5;

// The icon's side in pixels.
inline constexpr int kMessageIconSize = 32;

// The measures of a message in the dialog font: the text width of the 52 letters "A".."Z" and
// "a".."z", the text height, and the message measured word-wrapped with tabs expanded in a rectangle
// half the screen wide.
struct TMessageTextMetrics {
  int LetterExtent = 0;
  int TextHeight = 0;
  TSize Message;
};

struct TMessageButtonPlace {
  int Button = 0;  // index into kMessageButtonKinds
  TRect Bounds;
  bool Default = false;  // OK, else Yes, else Retry
  bool Cancel = false;   // Cancel, else No, else OK
};

// In client coordinates.
struct TMessageLayout {
  TSize ClientSize;
  TRect ImageBounds;  // where the icon stands, when the dialog shows one
  TRect MessageBounds;
  std::vector<TMessageButtonPlace> Buttons;  // in button order, only those of the set
};

// buttonBits holds bit i for button i; bits from kMessageButtonCount up are ignored.
TMessageLayout LayoutMessageDialog(const TMessageTextMetrics& text, bool withIcon, uint32_t buttonBits);

}  // namespace gui
