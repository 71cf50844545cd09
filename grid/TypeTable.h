// From a column's declared type (and its name) to its kind, size, precision
// and scale. The rules are a fixed table read from the top; the first rule
// whose type word (and second word) matches decides. The limits that the
// table works with are fixed settings of the program.
#pragma once

#include <string>

#include "grid/ColumnKind.h"

namespace grid {

// Default length of text and byte columns whose declared type gives none;
// longer text and byte columns become long-data kinds.
inline constexpr int MaxStringSize = 32767;
// Decimal columns with more digits, or more fraction digits, than these use
// the arbitrary-precision decimal kind.
inline constexpr int MaxBcdPrecision = 18;
inline constexpr int MaxBcdScale = 4;

struct TypeFacts {
  ColumnKind kind = ColumnKind::dtWideString;
  int size = 0;       // characters for text kinds, bytes for byte kinds, else 0
  int precision = 0;  // decimal, currency and floating kinds
  int scale = 0;
  bool fixedLength = false;
  bool rowId = false;  // the engine's row identifier
};

// The kind of a column named columnName whose declared type is
// declaredType (already settled: the declared type, the type after "::" in
// the name, or the substitute from the first row's storage class).
TypeFacts DescribeType(const std::string& columnName, const std::string& declaredType);

}  // namespace grid
