#include "common/RT_TextBuffer.h"

#include "base/RT_Text.h"

TTextBuffer::TTextBuffer(int32_t capacity, std::string_view text) : FCapacity(capacity < 0 ? 0 : capacity) {
  SetText(text);
}

void TTextBuffer::SetText(std::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  const size_t room = FCapacity > 0 ? static_cast<size_t>(FCapacity) - 1 : 0;
  // Fewer bytes than room means fewer characters: no need to count them.
  if (text.size() <= room) {
    FText.assign(text);
  } else {
    FText = Utf8Substr(text, 0, room);
  }
}
