/*
 * Cuts a text to its buffer's character limit and works out the buffer size for a command's
 * parameters.
 */
#include "common/RT_TextBuffer.h"

#include <limits>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"

TTextBuffer::TTextBuffer(int32_t capacity, std::string_view text) : FCapacity(capacity < 0 ? 0 : capacity) {
  SetText(text);
}

void TTextBuffer::SetText(std::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  // One place is kept for the terminator; capacities 0 and 1 both leave no room.
  const size_t room = FCapacity > 0 ? static_cast<size_t>(FCapacity) - 1 : 0;
  // Fewer bytes than room means fewer characters: no need to count them.
  if (text.size() <= room) {
    FText.assign(text);
  } else {
    FText = Utf8Substr(text, 0, room);
  }
}

int32_t CommandBufferCapacity(std::string_view parameters, std::string_view command) {
  const int64_t needed = static_cast<int64_t>(Utf8Length(parameters)) + 256;
  // 300 characters need 556, so 512 doubles to 1024. The 64-bit count lets the limit be checked
  // before narrowing.
  int64_t capacity = 512;
  while (capacity < needed) capacity *= 2;
  if (capacity > std::numeric_limits<int32_t>::max())
    throw Exception("The parameters of " + std::string(command) + " are too long to be sent");
  return static_cast<int32_t>(capacity);
}
