// Private to the smooth text renderer (xp/XPSmoothText.cpp, xp/XPSmoothTextBlock.cpp): the one
// drawing pass over a text block and the line measure they share.
#pragma once

#include <string_view>

#include "xp/XPSmoothText.h"

namespace smooth_text_detail {

// One pass of drawing a text block in one colour.
struct TBlockRequest {
  gui::TCanvas* Canvas = nullptr;
  TRect Rect;
  std::string_view Text;
  const gui::TFont* Font = nullptr;
  TColor Color = 0;
  gui::TAlignment Alignment = gui::TAlignment::taLeftJustify;
  gui::TTextLayout Layout = gui::TTextLayout::tlTop;
  TXPDrawCaptionFlags Flags;
  gui::TEllipsisPosition Ellipsis = gui::TEllipsisPosition::epNone;
  int LineSpacing = 100;
  // Positive: the strike-out pass (no ellipsis, access keys, custom underline or focus rectangle),
  // striking out from this 1-based character position on.
  int StrikeOutStart = 0;
};

// Draws the block: clip, measure, shorten, place, render the coverage of its lines, compose it
// over the canvas in the colour, and the focus rectangle.
void DrawTextBlock(const TBlockRequest& request);

// The width of one line in the font: the advances of its characters but the last, plus the last
// one's width.
int LineWidth(const gui::TFont& font, std::string_view line);

// Without the blanks and control characters at its end.
std::string_view TrimRight(std::string_view text);

}  // namespace smooth_text_detail
