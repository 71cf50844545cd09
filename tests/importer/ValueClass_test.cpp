/*
 * Checks Classify against a table of texts, each of which must come out as Integer, Real or Text.
 * For numbers, the parsed value must also equal the expected one exactly. The cases cover leading
 * zeros, a plus sign, the 64-bit bounds, exponents, the shortest form of a double, infinities and
 * blanks. In each of them, a text that a number would not give back stays Text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "importer/ValueClass.h"

using importer::Classify;
using importer::ValueClass;

namespace {

struct Case {
  const char* text;
  ValueClass kind;
  // Read only when kind is not Text.
  double value;  // for numbers
};

}  // namespace

// Numbers only where the text gives its value back exactly; everything a
// number would change stays a text.
TEST(ValueClass, NumbersOnlyWhereExact) {
  const Case cases[] = {
      {"0", ValueClass::Integer, 0},
      {"42", ValueClass::Integer, 42},
      {"-17", ValueClass::Integer, -17},
      {"9223372036854775807", ValueClass::Integer, 9223372036854775807.0},
      {"-9223372036854775808", ValueClass::Integer, -9223372036854775808.0},
      {"9223372036854775808", ValueClass::Text, 0},   // past 64 bits
      {"12345678901234567890", ValueClass::Text, 0},  // a long code keeps its digits
      {"007", ValueClass::Text, 0},
      {"+5", ValueClass::Text, 0},
      {"-0", ValueClass::Real, 0},
      {"1.5", ValueClass::Real, 1.5},
      {"1.50", ValueClass::Real, 1.5},
      {"100.0", ValueClass::Real, 100},
      {"0.1", ValueClass::Real, 0.1},
      {"-2.5e-3", ValueClass::Real, -0.0025},
      {"1e+20", ValueClass::Real, 1e20},
      {"1E5", ValueClass::Real, 1e5},
      {"0.30000000000000004", ValueClass::Real, 0.30000000000000004},  // shortest form of its double
      {"0.300000000000000044", ValueClass::Text, 0},                  // 18 digits that are not
      {"12345678901234568.0", ValueClass::Real, 12345678901234568.0},
      {"Inf", ValueClass::Real, INFINITY},
      {"-Inf", ValueClass::Real, -INFINITY},
      {"1e999", ValueClass::Text, 0},
      {"00.5", ValueClass::Text, 0},
      {".5", ValueClass::Text, 0},
      {"5.", ValueClass::Text, 0},
      {"1,5", ValueClass::Text, 0},
      {" 1", ValueClass::Text, 0},
      {"1 ", ValueClass::Text, 0},
      {"0x10", ValueClass::Text, 0},
      {"NaN", ValueClass::Text, 0},
      {"", ValueClass::Text, 0},
      {"abc", ValueClass::Text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const importer::ClassifiedValue v = Classify(c.text);
    EXPECT_EQ(v.kind, c.kind);
    // An Integer result is checked twice: through its integer converted to double here, and
    // through its real below.
    if (c.kind == ValueClass::Integer) {
      EXPECT_EQ(static_cast<double>(v.integer), c.value);
    }
    if (c.kind != ValueClass::Text) {
      EXPECT_EQ(v.real, c.value);
    }
  }
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of "-0" is checked apart; an integer has no
  // negative zero.
  EXPECT_TRUE(std::signbit(Classify("-0").real));
}
