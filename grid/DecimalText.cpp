#include "grid/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "dbaccess/SqlLexing.h"

namespace grid {
namespace {

using dbaccess::isBlank;
using dbaccess::isDigit;

// A number split into sign, its significant digits and the power of ten
// of the last digit: value = sign * digits * 10^exponent.
struct DecimalParts {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  long long exponent = 0;
};

std::optional<DecimalParts> parse(std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  while (n > i && isBlank(text[n - 1])) --n;
  DecimalParts p;
  if (i < n && (text[i] == '+' || text[i] == '-')) p.negative = text[i++] == '-';
  bool anyDigit = false;
  long long fractionDigits = 0;
  bool inFraction = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (!isDigit(c)) break;
    anyDigit = true;
    if (inFraction) ++fractionDigits;
    if (c != '0' || !p.digits.empty()) p.digits += c;  // leading zeros are dropped
    if (p.digits.size() > kMaxDecimalDigits) return std::nullopt;
  }
  if (!anyDigit) return std::nullopt;
  long long exp = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    if (i >= n) return std::nullopt;
    for (; i < n && isDigit(text[i]); ++i) {
      exp = exp * 10 + (text[i] - '0');
      if (exp > 1000000) return std::nullopt;
    }
    if (expNegative) exp = -exp;
  }
  if (i != n) return std::nullopt;
  // Digits were kept from the first non-zero one: the last of them stands
  // at 10^-fractionDigits.
  p.exponent = exp - fractionDigits;
  while (!p.digits.empty() && p.digits.back() == '0') {
    p.digits.pop_back();
    ++p.exponent;
  }
  if (p.digits.empty()) {
    p.negative = false;
    p.exponent = 0;
  }
  return p;
}

std::optional<std::string> plainText(const DecimalParts& p) {
  if (p.digits.empty()) return std::string("0");
  const long long len = static_cast<long long>(p.digits.size());
  const long long intDigits = len + p.exponent;  // digits before the point
  const long long width = std::max(intDigits, 1LL) + std::max(-p.exponent, 0LL);
  if (width > static_cast<long long>(kMaxDecimalDigits)) return std::nullopt;
  std::string out = p.negative ? "-" : "";
  if (intDigits <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-intDigits), '0');
    out += p.digits;
  } else if (p.exponent >= 0) {
    out += p.digits;
    out.append(static_cast<std::size_t>(p.exponent), '0');
  } else {
    out.append(p.digits, 0, static_cast<std::size_t>(intDigits));
    out += '.';
    out.append(p.digits, static_cast<std::size_t>(intDigits), std::string::npos);
  }
  return out;
}

}  // namespace

std::optional<std::string> NormalizeDecimal(std::string_view text) {
  const auto p = parse(text);
  if (!p) return std::nullopt;
  return plainText(*p);
}

std::optional<std::string> DecimalFromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  // The shortest form without an exponent is already plain (no leading or
  // trailing zeros but the one before a point): taken as it stands when it
  // fits. Negative zero and exponent forms go through the normalisation.
  if (text.find('e') == std::string_view::npos && text != "-0") {
    const std::size_t width = text.size() - (text[0] == '-') - (text.find('.') != std::string_view::npos);
    if (width <= kMaxDecimalDigits) return std::string(text);
  }
  return NormalizeDecimal(text);
}

std::optional<std::int64_t> ScaledFromDecimal(std::string_view text) {
  auto p = parse(text);
  if (!p) return std::nullopt;
  p->exponent += 4;
  // Whole part (digits at 10^0 and up) and the first digit below it.
  std::string whole = p->digits;
  int roundDigit = 0;
  if (p->exponent >= 0) {
    if (p->exponent > 19) return std::nullopt;
    whole.append(static_cast<std::size_t>(p->exponent), '0');
  } else {
    const long long drop = -p->exponent;
    if (drop > static_cast<long long>(whole.size())) {
      whole.clear();
    } else {
      const std::size_t keep = whole.size() - static_cast<std::size_t>(drop);
      roundDigit = whole[keep] - '0';
      whole.resize(keep);
    }
  }
  std::uint64_t magnitude = 0;
  for (char c : whole) {
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (roundDigit >= 5) ++magnitude;
  const std::uint64_t limit = p->negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  if (!p->negative) return static_cast<std::int64_t>(magnitude);
  return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

std::optional<std::int64_t> ScaledFromDouble(double value) {
  const double scaled = std::round(value * 10000.0);
  // 2^63 is exactly representable; anything at or past it does not fit.
  if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
    return std::nullopt;
  return static_cast<std::int64_t>(scaled);
}

std::string DecimalFromScaled(std::int64_t scaled) {
  return *NormalizeDecimal(std::to_string(scaled) + "e-4");
}

}  // namespace grid
