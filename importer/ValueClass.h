// What a CSV field's text is as a value, for the import: an integer, a real
// or only a text. The rules keep every value exact:
// - an integer is an optional "-" and decimal digits without a leading
//   zero ("0" itself allowed, "-0" not), within 64 bits: "007", "+5" and
//   20-digit numbers stay texts, so codes and long identifiers keep their
//   digits;
// - a real is an optional "-", digits (no leading zero before others), an
//   optional fraction and an optional exponent, or "Inf" / "-Inf", that
//   reads as a double which gives its value back: at most 15 significant
//   digits, or the text is the shortest form of that double (as the CSV
//   export writes reals);
// - everything else, the empty text included, is a text.
#pragma once

#include <cstdint>
#include <string_view>

namespace importer {

enum class ValueClass { Integer, Real, Text };

struct ClassifiedValue {
  ValueClass kind = ValueClass::Text;
  std::int64_t integer = 0;  // for Integer
  double real = 0;           // for Integer and Real
};

ClassifiedValue Classify(std::string_view text) noexcept;

}  // namespace importer
