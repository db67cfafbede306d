#include "platform/gui/KeyboardLayout.h"

#include <optional>

namespace gui {
namespace {

constexpr int kVkOem102 = 0xE2;  // the extra key beside the left Shift of European keyboards

// The virtual key of a key by its place (evdev key codes), for keys whose symbol is not a letter.
int VirtualKeyOfPlace(uint8_t keyCode) {
  static constexpr char kTopRow[] = "QWERTYUIOP", kMiddleRow[] = "ASDFGHJKL", kBottomRow[] = "ZXCVBNM";
  if (keyCode >= 10 && keyCode <= 18) return '1' + (keyCode - 10);
  if (keyCode >= 24 && keyCode <= 33) return kTopRow[keyCode - 24];
  if (keyCode >= 38 && keyCode <= 46) return kMiddleRow[keyCode - 38];
  if (keyCode >= 52 && keyCode <= 58) return kBottomRow[keyCode - 52];
  switch (keyCode) {
    case 19: return '0';
    case 20: return VK_OEM_MINUS;
    case 21: return VK_OEM_PLUS;
    case 34: return VK_OEM_4;
    case 35: return VK_OEM_6;
    case 47: return VK_OEM_1;
    case 48: return VK_OEM_7;
    case 49: return VK_OEM_3;
    case 51: return VK_OEM_5;
    case 59: return VK_OEM_COMMA;
    case 60: return VK_OEM_PERIOD;
    case 61: return VK_OEM_2;
    case 65: return VK_SPACE;
    case 94: return kVkOem102;
    default: return 0;
  }
}

// The character a key symbol types: Latin-1 symbols are their code points, Unicode symbols carry
// theirs; 0 for any other symbol (function keys, legacy non-Latin symbols).
char32_t CharacterOfSymbol(uint32_t symbol) {
  if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) return symbol;
  if ((symbol & 0xFF000000u) == 0x01000000u) return symbol & 0x00FFFFFFu;
  if (symbol == 0x20AC) return 0x20AC;  // the euro sign's own symbol
  return 0;
}

// The shift state of each level of a key's symbols.
constexpr int kLevelShift[6] = {0, 1, 0, 1, 6, 7};

}  // namespace

SHORT VkKeyScanInMap(char16_t ch, const TKeyboardMap& map) {
  std::optional<SHORT> best;
  int bestShift = 99;
  for (const TKeyboardMapKey& key : map) {
    const char32_t plain = CharacterOfSymbol(key.Symbols[0]);
    const int vk = plain >= U'a' && plain <= U'z' ? static_cast<int>('A' + (plain - U'a'))
                   : plain >= U'A' && plain <= U'Z' ? static_cast<int>(plain)
                                                    : VirtualKeyOfPlace(key.KeyCode);
    if (!vk) continue;
    for (int level = 0; level < 6; ++level) {
      char32_t typed = CharacterOfSymbol(key.Symbols[level]);
      // A letter key listed with its plain symbol only types the capital with Shift.
      if (level == 1 && !key.Symbols[1] && plain >= U'a' && plain <= U'z') typed = plain - 32;
      if (typed != ch || kLevelShift[level] >= bestShift) continue;
      bestShift = kLevelShift[level];
      best = static_cast<SHORT>(vk | (bestShift << 8));
    }
  }
  return best.value_or(-1);
}

const TKeyboardMap& UsKeyboardMap() {
  static const TKeyboardMap map = [] {
    // Per key code from 10 on: the plain and shifted characters (a blank pair: no character key).
    static constexpr const char* kRows[] = {
        "1!2@3#4$5%6^7&8*9(0)-_=+", "", "qQwWeErRtTyYuUiIoOpP[{]}", "", "aAsSdDfFgGhHjJkKlL;:'\"`~",
        "", "\\|zZxXcCvVbBnNmM,<.>/?"};
    static constexpr uint8_t kFirstCode[] = {10, 0, 24, 0, 38, 0, 51};
    TKeyboardMap keys;
    for (size_t row = 0; row < std::size(kRows); ++row)
      for (size_t i = 0; kRows[row][i] && kRows[row][i + 1]; i += 2) {
        TKeyboardMapKey key;
        key.KeyCode = static_cast<uint8_t>(kFirstCode[row] + i / 2);
        key.Symbols[0] = static_cast<unsigned char>(kRows[row][i]);
        key.Symbols[1] = static_cast<unsigned char>(kRows[row][i + 1]);
        keys.push_back(key);
      }
    TKeyboardMapKey space;
    space.KeyCode = 65;
    space.Symbols[0] = space.Symbols[1] = ' ';
    keys.push_back(space);
    return keys;
  }();
  return map;
}

SHORT VkKeyScan(char16_t ch) {
  switch (ch) {
    case u'\t': return VK_TAB;
    case u'\r': return VK_RETURN;
    case u'\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    default: break;
  }
  static const TKeyboardMap display = ReadDisplayKeyboardMap();
  if (!display.empty())
    if (const SHORT scan = VkKeyScanInMap(ch, display); scan != -1) return scan;
  return VkKeyScanInMap(ch, UsKeyboardMap());
}

}  // namespace gui
