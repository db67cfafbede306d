#include "base/PlatformText.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace platform_text {
namespace {

// ---- Case mapping ----------------------------------------------------------------------------

const UCaseMap* RootCaseMap() {
  static const UCaseMap* const map = [] {
    UErrorCode error = U_ZERO_ERROR;
    UCaseMap* created = ucasemap_open("", 0, &error);  // "" = root rules, not the user's locale
    if (U_FAILURE(error)) {
      throw std::runtime_error(std::string("Unicode case mapping is unavailable: ") + u_errorName(error));
    }
    return created;
  }();
  return map;
}

int32_t CheckedLength(std::string_view text) {
  if (text.size() > static_cast<size_t>(INT32_MAX / 4)) {
    throw std::length_error("text too long for Unicode case mapping");
  }
  return static_cast<int32_t>(text.size());
}

using Utf8CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string MapCase(Utf8CaseFunction function, std::string_view text) {
  const int32_t length = CheckedLength(text);
  if (length == 0) {
    return {};
  }
  std::string result(static_cast<size_t>(length) + 8, '\0');
  for (;;) {
    UErrorCode error = U_ZERO_ERROR;
    const int32_t written = function(RootCaseMap(), result.data(), static_cast<int32_t>(result.size()),
                                     text.data(), length, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      result.resize(static_cast<size_t>(written));
      continue;
    }
    if (U_FAILURE(error)) {
      throw std::runtime_error(std::string("Unicode case mapping failed: ") + u_errorName(error));
    }
    result.resize(static_cast<size_t>(written));
    return result;
  }
}

std::u16string ToUtf16WithSubstitutes(std::string_view text) {
  // A UTF-8 text never needs more UTF-16 units than it has bytes, substitutes included.
  std::u16string result(text.size(), u'\0');
  int32_t written = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &written, text.data(),
                       CheckedLength(text), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) {
    throw std::runtime_error(std::string("UTF-8 decoding failed: ") + u_errorName(error));
  }
  result.resize(static_cast<size_t>(written));
  return result;
}

// ---- Code pages ------------------------------------------------------------------------------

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

}  // namespace

std::string UpperUtf8(std::string_view text) { return MapCase(ucasemap_utf8ToUpper, text); }

std::string LowerUtf8(std::string_view text) { return MapCase(ucasemap_utf8ToLower, text); }

int CompareFoldedUtf8(std::string_view a, std::string_view b) {
  const std::u16string wideA = ToUtf16WithSubstitutes(a);
  const std::u16string wideB = ToUtf16WithSubstitutes(b);
  UErrorCode error = U_ZERO_ERROR;
  const int32_t order =
      u_strCaseCompare(wideA.data(), static_cast<int32_t>(wideA.size()), wideB.data(),
                       static_cast<int32_t>(wideB.size()), U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &error);
  if (U_FAILURE(error)) {
    throw std::runtime_error(std::string("Unicode comparison failed: ") + u_errorName(error));
  }
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string FoldUtf8(std::string_view text) {
  const std::u16string wide = ToUtf16WithSubstitutes(text);
  std::u16string folded(wide.size() + 8, u'\0');
  for (;;) {
    UErrorCode error = U_ZERO_ERROR;
    const int32_t written = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), wide.data(),
                                          static_cast<int32_t>(wide.size()), U_FOLD_CASE_DEFAULT, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<size_t>(written));
      continue;
    }
    if (U_FAILURE(error)) {
      throw std::runtime_error(std::string("Unicode case folding failed: ") + u_errorName(error));
    }
    folded.resize(static_cast<size_t>(written));
    break;
  }
  // The folding of well-formed UTF-16 is well-formed, so this conversion loses nothing.
  std::string result(folded.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &length, folded.data(),
              static_cast<int32_t>(folded.size()), &error);
  if (U_FAILURE(error)) {
    throw std::runtime_error(std::string("UTF-16 encoding failed: ") + u_errorName(error));
  }
  result.resize(static_cast<size_t>(length));
  return result;
}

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

bool IsAlphanumeric(char32_t codePoint) { return u_isalnum(static_cast<UChar32>(codePoint)) != 0; }

}  // namespace platform_text
