#include "importer/ValueClass.h"

#include <charconv>
#include <limits>

namespace importer {
namespace {

bool digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The number of significant digits of a decimal text that is known to be
// well formed: digits before the exponent, leading zeros not counted.
std::size_t significantDigits(std::string_view t) noexcept {
  std::size_t n = 0;
  bool leading = true;
  for (char c : t) {
    if (c == 'e' || c == 'E') break;
    if (!digit(c)) continue;
    if (leading && c == '0') continue;
    leading = false;
    ++n;
  }
  return n;
}

bool realSyntax(std::string_view t) noexcept {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  const std::size_t intStart = i;
  while (i < t.size() && digit(t[i])) ++i;
  const std::size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && t[intStart] == '0')) return false;
  if (i < t.size() && t[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < t.size() && digit(t[i])) ++i;
    if (i == fracStart) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t expStart = i;
    while (i < t.size() && digit(t[i])) ++i;
    if (i == expStart) return false;
  }
  return i == t.size();
}

}  // namespace

ClassifiedValue Classify(std::string_view t) noexcept {
  ClassifiedValue v;
  if (t.empty() || t.size() > 40) return v;
  if (t == "Inf" || t == "-Inf") {
    v.kind = ValueClass::Real;
    v.real = t[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return v;
  }
  if (!realSyntax(t)) return v;
  const bool plainInteger = t.find_first_of(".eE") == std::string_view::npos;
  if (plainInteger && t != "-0") {
    std::int64_t i = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), i);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
      v.kind = ValueClass::Integer;
      v.integer = i;
      v.real = static_cast<double>(i);
      return v;
    }
    return v;  // past 64 bits: a text, so that no digit is lost
  }
  double d = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return v;  // out of the double's range
  if (significantDigits(t) > 15) {
    char shortest[32];
    const auto w = std::to_chars(shortest, shortest + sizeof shortest, d);
    const std::string_view s(shortest, static_cast<std::size_t>(w.ptr - shortest));
    // The export writes a whole real with ".0" after its shortest form.
    if (s != t && !(s.find_first_of(".e") == std::string_view::npos && t.size() == s.size() + 2 &&
                    t.substr(0, s.size()) == s && t.substr(s.size()) == ".0"))
      return v;
  }
  v.kind = ValueClass::Real;
  v.real = d;
  return v;
}

}  // namespace importer
