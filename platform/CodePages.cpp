#include "platform/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "base/RT_Text.h"

namespace platform_text {
namespace {

// One conversion descriptor per direction and thread; iconv descriptors hold state and must not be
// shared between threads.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~IconvHandle() { iconv_close(handle_); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  iconv_t Reset() {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    return handle_;
  }

  // Converts a short text (a character or a few) whole; false when any of it cannot be converted.
  bool ConvertWhole(std::string_view text, std::string& out) {
    iconv_t handle = Reset();
    char buffer[16];
    char* in = const_cast<char*>(text.data());  // iconv's signature; the input is not written
    size_t inLeft = text.size();
    char* written = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(handle, &in, &inLeft, &written, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    out.assign(buffer, written);
    return true;
  }

 private:
  iconv_t handle_;
};

// Runs iconv over the whole text. At each byte sequence the conversion rejects, `substitute` appends
// a replacement to the output and returns how many input bytes it stands for (at least one).
template <typename Substitute>
std::string Convert(IconvHandle& converter, std::string_view text, Substitute substitute) {
  iconv_t handle = converter.Reset();
  std::string result;
  result.reserve(text.size() + text.size() / 2);
  char* in = const_cast<char*>(text.data());  // iconv's signature; the input is not written
  size_t inLeft = text.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t status = iconv(handle, &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<size_t>(out - buffer));
    if (status != static_cast<size_t>(-1) || errno == E2BIG) {
      continue;
    }
    if (errno != EILSEQ && errno != EINVAL) {
      throw std::runtime_error(std::string("iconv conversion failed: ") + std::strerror(errno));
    }
    const size_t skipped = substitute(std::string_view(in, inLeft), result);
    in += skipped;
    inLeft -= skipped;
  }
  return result;
}

bool IsUndefinedIn1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// A descriptor, or null when the system cannot convert that way.
std::unique_ptr<IconvHandle> OpenOrNull(const char* to, const char* from) {
  try {
    return std::make_unique<IconvHandle>(to, from);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

}  // namespace

std::string Win1252ToUtf8(std::string_view text) {
  thread_local IconvHandle converter("UTF-8", "CP1252");
  return Convert(converter, text, [](std::string_view rest, std::string& out) -> size_t {
    const auto byte = static_cast<unsigned char>(rest.front());
    if (IsUndefinedIn1252(byte)) {
      out += static_cast<char>(0xC2);  // U+0080..U+009F in UTF-8: C2 followed by the byte itself
      out += static_cast<char>(byte);
    } else {
      out += "\xEF\xBF\xBD";  // not expected for a single-byte code page; keeps the output well-formed
    }
    return 1;
  });
}

std::string Utf8To1252(std::string_view text) {
  thread_local IconvHandle converter("CP1252", "UTF-8");
  return Convert(converter, text, [](std::string_view rest, std::string& out) -> size_t {
    const auto lead = static_cast<unsigned char>(rest.front());
    const size_t length = std::min(Utf8SequenceLength(lead), rest.size());
    if (length == 2 && lead == 0xC2 && IsUndefinedIn1252(static_cast<unsigned char>(rest[1]))) {
      out += rest[1];
    } else {
      out += '?';
    }
    return length;
  });
}

bool OemCharacterRoundTrip(std::string_view character, std::string& back) {
  back.clear();
  if (character.empty() || Utf8SequenceLength(static_cast<unsigned char>(character.front())) != character.size())
    return false;
  thread_local const std::unique_ptr<IconvHandle> toOem = OpenOrNull("CP437", "UTF-8");
  thread_local const std::unique_ptr<IconvHandle> fromOem = OpenOrNull("UTF-8", "CP437");
  std::string oem;
  return toOem && fromOem && toOem->ConvertWhole(character, oem) && fromOem->ConvertWhole(oem, back);
}

}  // namespace platform_text

std::string AnsiToUtf8(std::string_view text) {
  if (IsAscii(text)) {
    return std::string(text);
  }
  return platform_text::Win1252ToUtf8(text);
}

std::string Utf8ToAnsi(std::string_view text) {
  if (IsAscii(text)) {
    return std::string(text);
  }
  // Ill-formed parts become U+FFFD first, which has no 1252 byte and becomes "?".
  return platform_text::Utf8To1252(IsValidUtf8(text) ? std::string(text) : Utf32ToUtf8(Utf8ToUtf32(text)));
}
