#include "platform/SystemColors.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace {

// The default palette: the usual light desktop scheme, used until the windowing layer reads the
// desktop's own colours.
constexpr std::array<TColor, kSystemColorCount> kDefaultPalette = {
    RGBColor(200, 200, 200),  // COLOR_SCROLLBAR
    RGBColor(0, 0, 0),        // COLOR_BACKGROUND
    RGBColor(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGBColor(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGBColor(240, 240, 240),  // COLOR_MENU
    RGBColor(255, 255, 255),  // COLOR_WINDOW
    RGBColor(100, 100, 100),  // COLOR_WINDOWFRAME
    RGBColor(0, 0, 0),        // COLOR_MENUTEXT
    RGBColor(0, 0, 0),        // COLOR_WINDOWTEXT
    RGBColor(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGBColor(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGBColor(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGBColor(171, 171, 171),  // COLOR_APPWORKSPACE
    RGBColor(0, 120, 215),    // COLOR_HIGHLIGHT
    RGBColor(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGBColor(240, 240, 240),  // COLOR_BTNFACE
    RGBColor(160, 160, 160),  // COLOR_BTNSHADOW
    RGBColor(109, 109, 109),  // COLOR_GRAYTEXT
    RGBColor(0, 0, 0),        // COLOR_BTNTEXT
    RGBColor(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGBColor(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGBColor(105, 105, 105),  // COLOR_3DDKSHADOW
    RGBColor(227, 227, 227),  // COLOR_3DLIGHT
    RGBColor(0, 0, 0),        // COLOR_INFOTEXT
    RGBColor(255, 255, 225),  // COLOR_INFOBK
    RGBColor(0, 0, 0),        // 25: not used
    RGBColor(0, 102, 204),    // COLOR_HOTLIGHT
    RGBColor(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGBColor(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGBColor(51, 153, 255),   // COLOR_MENUHILIGHT
    RGBColor(240, 240, 240),  // COLOR_MENUBAR
};

template <std::size_t... I>
constexpr std::array<std::atomic<TColor>, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
  return {{std::atomic<TColor>(kDefaultPalette[I])...}};
}

// Constant-initialised from the default palette: no start-up code runs for it.
constinit std::array<std::atomic<TColor>, kSystemColorCount> gSystemColors =
    MakeTable(std::make_index_sequence<kSystemColorCount>{});

bool InTable(int32_t index) { return index >= 0 && index < kSystemColorCount; }

}  // namespace

TColor GetSystemColor(int32_t index) {
  if (!InTable(index)) return 0;
  return gSystemColors[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

bool SetSystemColor(int32_t index, TColor rgb) {
  if (!InTable(index)) return false;
  gSystemColors[static_cast<std::size_t>(index)].store(rgb & 0x00FFFFFF, std::memory_order_relaxed);
  return true;
}

void ResetSystemColors() {
  for (std::size_t i = 0; i < gSystemColors.size(); ++i)
    gSystemColors[i].store(kDefaultPalette[i], std::memory_order_relaxed);
}
