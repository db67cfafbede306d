#pragma once
// Number reading and writing that never depends on the user's locale.
//
// Whole numbers: optional leading blanks, an optional "+" or "-", then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X". Anything after the number, an empty text or
// a value out of range makes the reading fail. Hexadecimal without a sign may use the full bit
// width ("$FFFFFFFF" reads as -1 into 32 bits), as colour and flag values are often written so.
// The Try... functions leave `value` untouched when they fail.

#include <cstdint>
#include <string>
#include <string_view>

bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
int32_t StrToIntDef(std::string_view text, int32_t def);
// Raises EConvertError ("'abc' is not a valid integer value").
int32_t StrToInt(std::string_view text);
// As TryStrToInt; when `emptyIsZero` is set an empty text gives 0 and true.
bool TryParseInteger(std::string_view text, int32_t& value, bool emptyIsZero);

// General format with 15 significant digits and "." as decimal separator, no trailing zeros:
// "0.5", "0.333333333333333", "123456". Exponent form below 0.0001 and from 1E15 on: "1.5E-7",
// "1E20". Zero gives "0"; not-a-number gives "NAN", infinities "INF" and "-INF".
std::string FloatToStr(double value);

// Reads [blanks][sign]digits[.digits][(E|e)[sign]digits][blanks] with "." only (".5" and "5." too),
// and "NAN", "INF", "-INF" in any case. A value too large for a double fails; one too small reads
// as zero. TryStrToFloat leaves `value` untouched when it fails.
bool TryStrToFloat(std::string_view text, double& value);
// Raises EConvertError ("'1,5' is not a valid floating point value").
double StrToFloat(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// Raises EConvertError for not-a-number and for values outside the 64-bit range.
int64_t RoundHalfEven(double value);

// n * num / den with a 64-bit intermediate, rounded to the nearest whole number, halves away from
// zero. Gives -1 when den is 0 or the result does not fit into 32 bits.
int32_t MulDiv(int32_t n, int32_t num, int32_t den);
