// The framework's colour values and the table behind its system colours.
//
// A colour value (`TColor`) is either an RGB value (red in bits 0-7, green in 8-15, blue in 16-23)
// or, when negative (`clSystemColor` set), a system colour whose index is the low byte. The table
// maps each index to its current RGB value; it starts with a fixed default palette and the
// windowing layer replaces entries with the desktop's own colours. Reads and writes are atomic,
// so worker threads may resolve colours while the main thread updates the table.
#pragma once

#include <cstdint>

using TColor = int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

// System colour indices (the low byte of a system colour value).
enum TSystemColorIndex : int32_t {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
};

// Number of entries in the table (indices 0 .. kSystemColorCount - 1).
constexpr int32_t kSystemColorCount = 31;

constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16));
}

// The current RGB value of a system colour index; black for an index outside the table.
TColor GetSystemColor(int32_t index);

// Replaces one entry; false (and nothing changed) for an index outside the table. Only the
// red, green and blue bytes of the value are kept.
bool SetSystemColor(int32_t index, TColor rgb);

// Puts the default palette back into every entry.
void ResetSystemColors();
