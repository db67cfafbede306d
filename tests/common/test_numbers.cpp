/*
 * Pins down the conversions between text and numbers, two rounding rules and the exception
 * messages, mostly through tables of inputs and expected results. The Try functions report bad
 * text by returning false and must leave the output variable as it was, while StrToInt and
 * StrToFloat raise EConvertError with the text in the message. To prove the first, the tests fill
 * the variable with a marker before calling. Special floating point values are tested by the same
 * functions as ordinary ones.
 */
#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Differs from the values the tables expect, so an output left alone can be told from one
// overwritten with zero. It converts exactly to int64_t and double, which lets the other tables
// use it too.
constexpr int32_t kUntouched = 4242;

// The value counts only when ok is true; rejected texts carry a 0 that is not compared.
struct IntCase {
  std::string text;
  bool ok;
  int32_t value;
};

TEST(WholeNumbers, TryStrToIntReadsDecimalAndHexadecimal) {
  // Leading spaces, one sign and an optional prefix $, x or 0x may precede the digits; a tab, a
  // trailing space or a second sign is refused. Hexadecimal text without a sign may fill all 32
  // bits, so $FFFFFFFF is -1. After a minus the magnitude may reach only 0x80000000, hence
  // -$80000000 passes and -$80000001 fails.
  const std::vector<IntCase> cases = {
      {"0", true, 0},
      {"123", true, 123},
      {" -12", true, -12},
      {"   +7", true, 7},
      {"00012", true, 12},
      {"$1F", true, 31},
      {"x1F", true, 31},
      {"X1f", true, 31},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"-$10", true, -16},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"$7FFFFFFF", true, INT32_MAX},
      {"$FFFFFFFF", true, -1},  // hexadecimal may use all 32 bits
      {"$8000000F", true, static_cast<int32_t>(0x8000000F)},
      {"-$80000000", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"-$80000001", false, 0},
      {"-$FFFFFFFF", false, 0},
      {"12abc", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"x", false, 0},
      {"0x", false, 0},
      {"0x-1", false, 0},
      {"$1G", false, 0},
      {"12 ", false, 0},
      {"- 1", false, 0},
      {"\t1", false, 0},
      {"1e3", false, 0},
      {"1.0", false, 0},
      {"++1", false, 0},
  };
  for (const IntCase& c : cases) {
    // Set anew for each text, or a value from an earlier row could hide a write on failure.
    int32_t value = kUntouched;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : kUntouched) << '"' << c.text << '"';
    // Runs on the same table so that the default is returned for exactly the texts that
    // TryStrToInt refuses.
    EXPECT_EQ(StrToIntDef(c.text, kUntouched), c.ok ? c.value : kUntouched) << '"' << c.text << '"';
  }
}

TEST(WholeNumbers, TryStrToInt64UsesTheFullRange) {
  struct Case {
    std::string text;
    bool ok;
    int64_t value;
  };
  // The first row is one too large for 32 bits but fits here. The last two are both 2^64, which
  // would wrap to 0 if overflow were not noticed while the digits are added up.
  const std::vector<Case> cases = {
      {"2147483648", true, 2147483648LL},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"$FFFFFFFFFFFFFFFF", true, -1},
      {"0x7fffffffffffffff", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"$10000000000000000", false, 0},
      {"18446744073709551616", false, 0},
  };
  for (const Case& c : cases) {
    int64_t value = kUntouched;
    EXPECT_EQ(TryStrToInt64(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : kUntouched) << c.text;
  }
}

TEST(WholeNumbers, StrToIntRaisesAConversionErrorNamingTheText) {
  EXPECT_EQ(StrToInt(" $1F"), 31);
  try {
    StrToInt("abc");
    // Without this the test would pass when nothing is thrown.
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
  }
  EXPECT_THROW(StrToInt(""), EConvertError);
  EXPECT_THROW(StrToInt("2147483648"), EConvertError);
}

TEST(WholeNumbers, TryParseIntegerCanTakeAnEmptyTextAsZero) {
  int32_t value = kUntouched;
  EXPECT_TRUE(TryParseInteger("", value, true));
  EXPECT_EQ(value, 0);
  // The call before stored 0, so the marker has to be restored. It then stays through the next
  // three refusals.
  value = kUntouched;
  EXPECT_FALSE(TryParseInteger("", value, false));
  EXPECT_EQ(value, kUntouched);
  EXPECT_FALSE(TryParseInteger(" ", value, true));  // only the empty text counts as zero
  EXPECT_FALSE(TryParseInteger("12abc", value, true));
  EXPECT_EQ(value, kUntouched);
  EXPECT_TRUE(TryParseInteger("0x1F", value, false));
  EXPECT_EQ(value, 31);
}

// ---- Floating point --------------------------------------------------------------------------

TEST(Floats, FloatToStrWritesTheGeneralFormat) {
  struct Case {
    double value;
    std::string text;
  };
  // Values are rounded to 15 significant digits, which turns 0.1 + 0.2 into 0.3. Exponents start
  // at 1E15 and below 0.0001, written without a plus sign or padding zeros. Negative zero loses
  // its sign.
  const std::vector<Case> cases = {
      {0.0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {123456, "123456"},
      {123.456, "123.456"},
      {100000000000000.0, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},
      {-1e100, "-1E100"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {1.25e-300, "1.25E-300"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
  }
}

TEST(Floats, TryStrToFloatReadsDotDecimals) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  // Unlike whole numbers, these may have blanks on both sides. A digit is needed before or after
  // the dot, and another after E. A value too small becomes zero and succeeds, whereas one too
  // large fails; hexadecimal is refused.
  const std::vector<Case> cases = {
      {"1.5", true, 1.5},
      {" -2.5e3 ", true, -2500},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"+1E-2", true, 0.01},
      {"0", true, 0},
      {"1e-400", true, 0},  // too small: zero
      {"1e400", false, 0},  // too large
      {"1,5", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {".", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"0x10", false, 0},
      {"1.5x", false, 0},
      {"1 5", false, 0},
      {"abc", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    double value = kUntouched;
    EXPECT_EQ(TryStrToFloat(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : kUntouched) << '"' << c.text << '"';
  }
}

TEST(Floats, WrittenTextsReadBack) {
  // The trip starts from text because a double such as 1.0 / 3 loses digits when written and would
  // not compare equal afterwards.
  for (const std::string text : {"0.5", "-2.5", "0.333333333333333", "1E20", "1.5E-7", "1.23456789012346E15",
                                 "123.456", "INF", "-INF"}) {
    EXPECT_EQ(FloatToStr(StrToFloat(text)), text);
  }
  // NaN is unequal even to itself, so isnan has to decide. The special names are also read in
  // lower case.
  EXPECT_TRUE(std::isnan(StrToFloat("NAN")));
  EXPECT_TRUE(std::isnan(StrToFloat("nan")));
  EXPECT_EQ(StrToFloat("inf"), std::numeric_limits<double>::infinity());
}

TEST(Floats, StrToFloatRaisesAConversionErrorNamingTheText) {
  try {
    StrToFloat("1,5");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
  }
}

// ---- Rounding --------------------------------------------------------------------------------

TEST(Rounding, RoundHalfEven) {
  struct Case {
    double value;
    int64_t rounded;
  };
  // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The last row, -2^63, is the
  // lowest int64_t and still fits.
  const std::vector<Case> cases = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
      {2.4, 2},   {2.6, 3},   {-2.6, -3}, {0, 0},     {7, 7},
      {0.49999999999999994, 0},                        // adding 0.5 first would give 1
      {4503599627370497.0, 4503599627370497LL},        // 2^52 + 1: adding 0.5 first would give 2^52 + 2
      {-9223372036854775808.0, INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << FloatToStr(c.value);
  }
  // None of these has an int64_t value, and converting them directly is undefined in C++, so they
  // must be refused first. The second is 2^63, one above INT64_MAX.
  EXPECT_THROW(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  EXPECT_THROW(RoundHalfEven(9223372036854775808.0), EConvertError);
  EXPECT_THROW(RoundHalfEven(-std::numeric_limits<double>::infinity()), EConvertError);
}

TEST(Rounding, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t n, num, den, result;
  };
  // 10 * 3 / 4 is 7.5 and becomes 8, with signs mirrored for negative results; 5 / 2 gives 3 where
  // RoundHalfEven would give 2. A zero divisor or a result beyond 32 bits returns -1, which a
  // caller cannot tell from a genuine -1.
  const std::vector<Case> cases = {
      {10, 3, 4, 8},      {-10, 3, 4, -8},  {10, -3, 4, -8}, {10, 3, -4, -8}, {-10, -3, -4, -8},
      {5, 1, 2, 3},       {-5, 1, 2, -3},   {7, 1, 3, 2},    {8, 1, 3, 3},    {-8, 1, 3, -3},
      {96, 120, 96, 120}, {13, 144, 96, 20},  // 19.5
      {100000, 100000, 100000, 100000},        // the product needs 64 bits
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MIN, 1, 1, INT32_MIN},
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {1, 1, 0, -1},                           // division by zero
      {INT32_MAX, 2, 1, -1},                   // result too large
      {INT32_MIN, 1, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.result) << c.n << " * " << c.num << " / " << c.den;
  }
}

// ---- Exceptions ------------------------------------------------------------------------------

TEST(Exceptions, DefaultMessagesAndMessageAccess) {
  EXPECT_EQ(EInvalidPointer().Message(), "Invalid Pointer");
  EXPECT_EQ(EInvalidAccessToObject().Message(), "Object accessed after being destroyed");
  EXPECT_EQ(EAbort().Message(), "Operation aborted");
  try {
    // Caught by reference as the standard base class, the object keeps its real type, so the cast
    // below can still reach Message().
    throw EListError("List index out of bounds (5)");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    const auto* own = dynamic_cast<const Exception*>(&e);
    // Stops the test here on a failed cast, before the pointer is used.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Message(), "List index out of bounds (5)");
  }
}

}  // namespace
