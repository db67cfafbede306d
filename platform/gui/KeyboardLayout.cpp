#include "platform/gui/KeyboardLayout.h"

#include <string_view>

namespace gui {
namespace {
// The punctuation keys of the US layout: the character without Shift, with Shift, and the key.
struct TPunctuationKey {
  char16_t Plain, Shifted;
  int Vk;
};
constexpr TPunctuationKey kPunctuation[] = {
    {u';', u':', VK_OEM_1},     {u'=', u'+', VK_OEM_PLUS},   {u',', u'<', VK_OEM_COMMA}, {u'-', u'_', VK_OEM_MINUS},
    {u'.', u'>', VK_OEM_PERIOD}, {u'/', u'?', VK_OEM_2},     {u'`', u'~', VK_OEM_3},     {u'[', u'{', VK_OEM_4},
    {u'\\', u'|', VK_OEM_5},    {u']', u'}', VK_OEM_6},      {u'\'', u'"', VK_OEM_7}};
constexpr std::u16string_view kShiftedDigits = u")!@#$%^&*(";

constexpr SHORT Scan(int vk, int shift) { return static_cast<SHORT>(vk | (shift << 8)); }
}  // namespace

SHORT VkKeyScan(char16_t ch) {
  if (ch >= u'a' && ch <= u'z') return Scan('A' + (ch - u'a'), 0);
  if (ch >= u'A' && ch <= u'Z') return Scan(ch, 1);
  if (ch >= u'0' && ch <= u'9') return Scan(ch, 0);
  if (const auto pos = kShiftedDigits.find(ch); pos != std::u16string_view::npos) return Scan('0' + static_cast<int>(pos), 1);
  for (const TPunctuationKey& key : kPunctuation) {
    if (ch == key.Plain) return Scan(key.Vk, 0);
    if (ch == key.Shifted) return Scan(key.Vk, 1);
  }
  switch (ch) {
    case u' ': return Scan(VK_SPACE, 0);
    case u'\t': return Scan(VK_TAB, 0);
    case u'\r': return Scan(VK_RETURN, 0);
    case u'\b': return Scan(VK_BACK, 0);
    case 0x1B: return Scan(VK_ESCAPE, 0);
    default: return -1;
  }
}

}  // namespace gui
