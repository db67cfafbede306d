// The text buffer that travels with a command: the parameters in, the answer a server writes back,
// the caption and the image file of a command's state. It carries its capacity in characters (code
// points of the UTF-8 text), terminating zero included, and every write is cut so that the text and
// its terminator fit: at most Capacity() - 1 characters, never a partial character. A text ends at
// its first zero character, as in a zero-terminated buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TTextBuffer {
 public:
  // A capacity below 1 holds no text at all.
  explicit TTextBuffer(int32_t capacity, std::string_view text = {});

  int32_t Capacity() const noexcept { return FCapacity; }
  const std::string& Text() const noexcept { return FText; }
  bool Empty() const noexcept { return FText.empty(); }
  // Replaces the text, cut to fit.
  void SetText(std::string_view text);
  void Clear() noexcept { FText.clear(); }

 private:
  std::string FText;
  int32_t FCapacity;
};

// The capacity a command's parameters travel in, leaving the server room for its answer: the first
// of 512, 1024, 2048 and so on that is at least the parameters' length + 256. An error names the
// command when the parameters are too long for any buffer.
int32_t CommandBufferCapacity(std::string_view parameters, std::string_view command);
