// Exact decimal numbers kept as text. A decimal value of any precision is
// held as its plain decimal text ("-12.5", "0.001", "1000"): optional "-",
// integer digits without leading zeros (one "0" when there are none), and
// fraction digits after "." without trailing zeros. No digit is ever lost
// to binary floating point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace grid {

// Reads a decimal number written with "." as separator, optionally signed,
// optionally with an exponent ("1.5e3"), blanks around it allowed. Returns
// the plain decimal text, or nothing when the text is not such a number or
// its plain form would exceed kMaxDecimalDigits digits.
std::optional<std::string> NormalizeDecimal(std::string_view text);
inline constexpr std::size_t kMaxDecimalDigits = 4096;

// The plain decimal text of a double: the shortest digits that read back
// as the same double. Nothing for infinities and NaN.
std::optional<std::string> DecimalFromDouble(double value);

// The number times 10000, rounded half away from zero to a whole number
// (fixed point with 4 implied fraction digits). Nothing when the text is
// not a decimal number or the result does not fit 64 bits.
std::optional<std::int64_t> ScaledFromDecimal(std::string_view text);
std::optional<std::int64_t> ScaledFromDouble(double value);

// The plain decimal text of a value with 4 implied fraction digits.
std::string DecimalFromScaled(std::int64_t scaled);

}  // namespace grid
