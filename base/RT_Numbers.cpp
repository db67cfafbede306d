/*
 * Reads and writes numbers in one fixed notation, whatever the locale. The whole-number readers
 * share ReadWholeNumber, which accepts or refuses the entire text, and differ mainly in how they
 * report failure: by false, a default or EConvertError. TryStrToFloat checks the form itself
 * before std::from_chars converts the digits, and StrToFloat adds the exception. RoundHalfEven and
 * MulDiv treat halves differently, the first going to the even neighbour and the second away from
 * zero.
 */
#include "base/RT_Numbers.h"

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

namespace {

int DigitValue(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  }
  // Letters were given 10 to 15 above, so this comparison is what refuses them in decimal: 'a'
  // gives 10 for base 16 and -1 for base 10. The initial -1 of other characters passes through
  // unchanged.
  return digit < base ? digit : -1;
}

// Gathers the magnitude unsigned in 64 bits for either width and applies the sign last. The result
// is assigned only after the last character has been accepted, which is what keeps the caller's
// value untouched on failure.
template <typename Int>
bool ReadWholeNumber(std::string_view text, Int& value) {
  using Unsigned = std::make_unsigned_t<Int>;
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<Int>::max());

  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches an empty text, but also a sign or prefix with nothing behind it, such as "-", "$" or
  // "0x".
  if (i == text.size()) {
    return false;
  }
  // Largest magnitude allowed: the signed range, except that unsigned hexadecimal may fill all bits.
  const uint64_t limit =
      negative ? kMax + 1 : (base == 16 ? static_cast<uint64_t>(static_cast<Unsigned>(~Unsigned{0})) : kMax);
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) {
      return false;
    }
    // Tests before multiplying, so magnitude itself cannot overflow. For 32-bit decimal the limit
    // is 2147483647: after 214748364 a digit 7 passes, as (limit - 7) / 10 is 214748364, while a
    // digit 8 gives 214748363 and fails.
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
      return false;
    }
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  // Negating in the unsigned type is defined for every magnitude, including the lowest value:
  // 2147483648 with a minus becomes the bits 0x80000000, which no positive int32_t could hold
  // before negation.
  const auto bits = static_cast<Unsigned>(negative ? Unsigned{0} - static_cast<Unsigned>(magnitude)
                                                   : static_cast<Unsigned>(magnitude));
  value = static_cast<Int>(bits);  // two's complement
  return true;
}

std::string Quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += '\'';
  result += text;
  result += '\'';
  return result;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TryStrToInt(std::string_view text, int32_t& value) { return ReadWholeNumber(text, value); }

bool TryStrToInt64(std::string_view text, int64_t& value) { return ReadWholeNumber(text, value); }

int32_t StrToIntDef(std::string_view text, int32_t def) {
  int32_t value = def;
  return ReadWholeNumber(text, value) ? value : def;
}

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!ReadWholeNumber(text, value)) {
    throw EConvertError(Quoted(text) + " is not a valid integer value");
  }
  return value;
}

bool TryParseInteger(std::string_view text, int32_t& value, bool emptyIsZero) {
  if (text.empty() && emptyIsZero) {
    value = 0;
    return true;
  }
  return ReadWholeNumber(text, value);
}

std::string FloatToStr(double value) {
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "INF" : "-INF";
  }
  if (value == 0) {
    return "0";  // also for negative zero
  }
  char buffer[40];
  // Fifteen digits hide binary rounding noise, so 0.1 + 0.2 is written "0.3"; in return, reading
  // the text back may not give exactly the same double.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  const std::string_view digits(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = digits.find('e');
  if (e == std::string_view::npos) {
    return std::string(digits);
  }
  // "1.5e-07" -> "1.5E-7", "1e+20" -> "1E20"
  std::string result(digits.substr(0, e));
  result += 'E';
  std::size_t pos = e + 1;
  if (digits[pos] == '-') {
    result += '-';
  }
  ++pos;  // to_chars always writes a sign
  // Stops before the last character, so at least one exponent digit is always left.
  while (pos + 1 < digits.size() && digits[pos] == '0') {
    ++pos;
  }
  result += digits.substr(pos);
  return result;
}

bool TryStrToFloat(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (AsciiSameText(body, "INF")) {
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  // Compared with the sign still in place, unlike INF above, so "-NAN" is not accepted.
  if (AsciiSameText(text, "NAN")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }

  // Check the form, and estimate the decimal magnitude to tell overflow from underflow.
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  // Examples: "123.4" gives 3 and "0.001" gives -2, since two zeros follow the point before the
  // first significant digit. An exponent is added further down.
  long magnitude = 0;  // power of ten of the first significant digit, plus one
  bool significant = false;
  for (; i < body.size() && IsDigit(body[i]); ++i, ++mantissaDigits) {
    significant = significant || body[i] != '0';
    if (significant) {
      ++magnitude;
    }
  }
  if (i < body.size() && body[i] == '.') {
    for (++i; i < body.size() && IsDigit(body[i]); ++i, ++mantissaDigits) {
      if (!significant) {
        significant = body[i] != '0';
        if (!significant) {
          --magnitude;
        }
      }
    }
  }
  if (mantissaDigits == 0) {
    return false;
  }
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
      negativeExponent = body[i] == '-';
      ++i;
    }
    if (i == body.size() || !IsDigit(body[i])) {
      return false;
    }
    long exponent = 0;
    for (; i < body.size() && IsDigit(body[i]); ++i) {
      // The cap keeps a very long exponent from overflowing; a million is already far beyond the
      // range of a double.
      exponent = std::min(exponent * 10 + (body[i] - '0'), 1000000L);
    }
    magnitude += negativeExponent ? -exponent : exponent;
  }
  if (i != body.size()) {
    return false;
  }

  double result = 0;
  const auto parsed = std::from_chars(body.data(), body.data() + body.size(), result, std::chars_format::general);
  // from_chars reports too large and too small with the same code, so the estimate decides:
  // "1e400" has magnitude 401 and fails, "1e-400" has -399 and reads as zero.
  if (parsed.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) {
      return false;  // too large for a double
    }
    result = 0;  // too small: reads as zero
  } else if (parsed.ec != std::errc() || parsed.ptr != body.data() + body.size()) {
    return false;
  }
  value = negative ? -result : result;
  return true;
}

double StrToFloat(std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    throw EConvertError(Quoted(text) + " is not a valid floating point value");
  }
  return value;
}

int64_t RoundHalfEven(double value) {
  // floor goes downwards for negative values too, so the fraction is never negative. For -2.5 it
  // gives -3 and 0.5; -3 is odd, so one is added and the result is -2. For 2.5 it gives 2, which
  // is even and stays.
  double rounded = std::floor(value);
  const double fraction = value - rounded;  // exact for doubles
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0)) {
    rounded += 1;
  }
  // The 64-bit range is [-2^63, 2^63); NaN fails both comparisons.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
    throw EConvertError(Quoted(FloatToStr(value)) + " cannot be rounded to a 64-bit integer");
  }
  return static_cast<int64_t>(rounded);
}

int32_t MulDiv(int32_t n, int32_t num, int32_t den) {
  if (den == 0) {
    return -1;
  }
  const int64_t product = static_cast<int64_t>(n) * num;
  int64_t quotient = product / den;
  const int64_t remainder = product % den;
  const int64_t absRemainder = remainder < 0 ? -remainder : remainder;
  const int64_t absDen = den < 0 ? -static_cast<int64_t>(den) : den;
  // The division truncates towards zero, so a remainder of half the divisor or more moves the
  // quotient one step away from zero. 5 * 1 / 2 gives 2 remainder 1 and becomes 3; -5 * 1 / 2
  // gives -2 and becomes -3. The direction comes from the signs of product and den, because a
  // quotient of 0 has none.
  if (2 * absRemainder >= absDen) {
    quotient += ((product < 0) != (den < 0)) ? -1 : 1;
  }
  if (quotient < std::numeric_limits<int32_t>::min() || quotient > std::numeric_limits<int32_t>::max()) {
    return -1;
  }
  return static_cast<int32_t>(quotient);
}
