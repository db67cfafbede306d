// Texts copied into a caller's buffer.
#include "base/RT_Text.h"
#include "platform/gui/Messages.h"

namespace gui {

std::size_t CopyMessageText(std::string_view text, const TMessage& m) {
  const int size = static_cast<int>(m.WParam);
  return CopyUtf8ToBuffer(text, reinterpret_cast<char*>(m.LParam), size > 0 ? static_cast<std::size_t>(size) : 0);
}

}  // namespace gui
