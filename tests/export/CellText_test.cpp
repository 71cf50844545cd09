// Which texts become number cells.
#include <gtest/gtest.h>

#include <string>

#include "export/CellText.h"

using exporter::CellKind;
using exporter::ClassifyCellText;

// These are plain decimals of at most 15 significant digits, with no redundant zeros.
TEST(CellText, PlainDecimalsThatReadBackBecomeNumbers) {
  const struct {
    const char* text;
    double number;
  } numbers[] = {
      {"0", 0},       {"7", 7},          {"-12", -12},  {"1.5", 1.5}, {"-0.25", -0.25}, {"0.0001", 0.0001},
      {"123456789012345", 123456789012345.0}, {"3.14159265358979", 3.14159265358979}, {"100", 100},
  };
  // Each text must come back as a number equal to the listed double, compared exactly with no
  // tolerance.
  for (const auto& c : numbers) {
    const auto v = ClassifyCellText(c.text);
    EXPECT_EQ(v.kind, CellKind::Number) << c.text;
    EXPECT_EQ(v.number, c.number) << c.text;
  }
}

TEST(CellText, EverythingElseStaysText) {
  // Leading or trailing zeros, signs, exponents, separators, dates, words and digit strings with
  // more significant digits than any number above all keep their text.
  const char* texts[] = {
      "00123", "01", "-0", "-0.0", "1.50", "1.0", "1.", ".5", "+1", "1e5", "1E5", "1,000", "1 000", " 1", "1 ",
      "1-2", "2024-01-31", "31.01.2024", "12:30", "TRUE", "FALSE", "NaN", "inf", "0x1F", "-",
      "1234567890123456",                    // 16 digits
      "1000000000000000",                    // shows as 1E+15
      "0.00001",                             // shows as 1E-05
      "0.1000000000000001",                  // 16 significant digits
      "123456789012345678901234567890",      // long digit strings
      "１２３",                               // full-width digits
  };
  for (const char* t : texts) EXPECT_EQ(ClassifyCellText(t).kind, CellKind::Text) << t;
  // The empty text is a kind of its own, neither number nor text.
  EXPECT_EQ(ClassifyCellText("").kind, CellKind::Empty);
}
