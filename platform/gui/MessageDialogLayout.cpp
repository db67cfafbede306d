/*
 * Turns the measured message and font into pixel rectangles for a message dialog, without touching
 * any window. Dialog units are scaled first, then the icon and text block and the button row are
 * sized, and the client area takes the wider of the two plus margins. The buttons are placed last
 * because centring them needs the final client width.
 */
#include "platform/gui/MessageDialogLayout.h"

#include <algorithm>
#include <initializer_list>

#include "base/RT_Numbers.h"

namespace gui {

namespace {

// Dialog units of the layout.
constexpr int kMargin = 8;
constexpr int kSpacing = 10;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonSpacing = 4;

bool Holds(uint32_t bits, int button) { return (bits >> button) & 1u; }

// The first button of the order that the set holds; -1 when it holds none of them.
int FirstOf(uint32_t bits, std::initializer_list<int> order) {
  // The order given decides, not the buttons' order in the dialog: with Yes and OK both set, the
  // default search returns OK.
  for (int button : order)
    if (Holds(bits, button)) return button;
  return -1;
}

}  // namespace

TMessageLayout LayoutMessageDialog(const TMessageTextMetrics& text, bool withIcon, uint32_t buttonBits) {
  // With a LetterExtent of 312 the average is 6, so at a text height of 13 a button is 75 x 23
  // pixels and the margins are 12 and 13.
  const int averageWidth = text.LetterExtent / 52;
  const auto horizontal = [&](int units) { return MulDiv(units, averageWidth, 4); };
  const auto vertical = [&](int units) { return MulDiv(units, text.TextHeight, 8); };
  const int marginX = horizontal(kMargin), marginY = vertical(kMargin);
  const int spacingX = horizontal(kSpacing), spacingY = vertical(kSpacing);
  const int buttonWidth = horizontal(kButtonWidth), buttonHeight = vertical(kButtonHeight);
  const int buttonSpacing = horizontal(kButtonSpacing);

  TMessageLayout layout;
  const int textWidth = text.Message.cx, textHeight = text.Message.cy;
  const int iconTextWidth = withIcon ? textWidth + spacingX + kMessageIconSize : textWidth;
  const int iconTextHeight = withIcon ? std::max(textHeight, kMessageIconSize) : textHeight;
  int count = 0;
  for (int b = 0; b < kMessageButtonCount; ++b) count += Holds(buttonBits, b) ? 1 : 0;
  // Gaps stand only between buttons: two of width 75 with a gap of 6 take 156.
  const int groupWidth = count == 0 ? 0 : count * buttonWidth + (count - 1) * buttonSpacing;
  layout.ClientSize = {std::max(iconTextWidth, groupWidth) + 2 * marginX,
                       iconTextHeight + buttonHeight + spacingY + 2 * marginY};
  layout.ImageBounds = Bounds(marginX, marginY, kMessageIconSize, kMessageIconSize);
  // The text ends at the block's right edge, so its left is marginX, plus spacingX and the icon's
  // side when there is an icon.
  layout.MessageBounds = Bounds(iconTextWidth + marginX - textWidth, marginY, textWidth, textHeight);

  const int defaultButton = FirstOf(buttonBits, {kMessageButtonOK, kMessageButtonYes, kMessageButtonRetry});
  const int cancelButton = FirstOf(buttonBits, {kMessageButtonCancel, kMessageButtonNo, kMessageButtonOK});
  int left = (layout.ClientSize.cx - groupWidth) / 2;
  const int top = marginY + iconTextHeight + spacingY;
  for (int b = 0; b < kMessageButtonCount; ++b) {
    if (!Holds(buttonBits, b)) continue;
    layout.Buttons.push_back({b, Bounds(left, top, buttonWidth, buttonHeight), b == defaultButton, b == cancelButton});
    left += buttonWidth + buttonSpacing;
  }
  return layout;
}

}  // namespace gui
