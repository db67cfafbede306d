// Texts copied into a caller's buffer.
#include <algorithm>
#include <cstring>

#include "platform/gui/GuiPrivate.h"

namespace gui::detail {

std::size_t CopyTextToBuffer(std::string_view text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  std::size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace gui::detail
