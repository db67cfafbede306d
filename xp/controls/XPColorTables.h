// The colour tables of the colour pickers and the colour dialog: the honeycomb's cells, the greys
// below it, and the process-wide client colour table (240 fixed colours and the 16 custom colours
// of the colour dialog). Colours are $bbggrr values (red in the low byte). Main thread.
#pragma once

#include "platform/SystemColors.h"

namespace xpcolors {

constexpr int kHoneycombCount = 127;
constexpr int kGreyCount = 15;
constexpr int kClientColorCount = 240;
constexpr int kCustomColorCount = 16;
constexpr int kClientTableSize = kClientColorCount + kCustomColorCount;

extern const TColor kHoneycombColors[kHoneycombCount];
extern const TColor kClientColors[kClientColorCount];

// Grey i (0..14): all three channels 16 x (15 - i), from 240 down to 16.
constexpr TColor GreyColor(int i) {
  const int v = 16 * (15 - i);
  return v | (v << 8) | (v << 16);
}

// Custom colour i (0..15) of the client table: white until set.
TColor CustomColor(int index);
// Sets custom colour i (0..15); other indexes raise EListError.
void SetCustomColor(int index, TColor color);

}  // namespace xpcolors

// Entry `index` of the client table (0..239 the fixed colours, 240..255 the custom colours) as a
// colour; other indexes raise EListError naming the index.
TColor GetClientGridColor(int index);
