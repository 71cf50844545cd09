// The kinds a result column can have. The kind decides how a column's values
// are read from the engine, written into statements and shown as text, and
// how wide and how aligned the grid shows the column.
#pragma once

#include <cstdint>
#include <string_view>

namespace grid {

enum class ColumnKind {
  dtBoolean,
  dtSByte,
  dtInt16,
  dtInt32,
  dtInt64,
  dtByte,
  dtUInt16,
  dtUInt32,
  dtUInt64,
  dtSingle,
  dtDouble,
  dtCurrency,
  dtBCD,
  dtFmtBCD,
  dtDate,
  dtTime,
  dtDateTime,
  dtDateTimeStamp,
  dtTimeIntervalFull,
  dtAnsiString,
  dtWideString,
  dtByteString,
  dtMemo,
  dtWideMemo,
  dtBlob,
  dtXML,
  dtGUID,
};

// "dtBoolean", "dtInt32", ...: the kind's own name.
std::string_view KindName(ColumnKind kind) noexcept;

bool IsIntegerKind(ColumnKind kind) noexcept;
// The values an integer kind holds, from low to high (dtUInt64: the
// engine's non-negative integers); the whole 64-bit range for other kinds.
struct IntegerRange {
  std::int64_t low, high;
};
IntegerRange IntegerKindRange(ColumnKind kind) noexcept;
// Integer, floating, currency and decimal kinds (right-aligned in the grid).
bool IsNumericKind(ColumnKind kind) noexcept;
bool IsDateTimeKind(ColumnKind kind) noexcept;
// dtMemo, dtWideMemo, dtBlob, dtXML.
bool IsLongDataKind(ColumnKind kind) noexcept;
// Kinds whose values are read with the engine's text functions: the string
// and memo kinds, XML, GUID and intervals.
bool IsTextKind(ColumnKind kind) noexcept;
// dtByteString and dtBlob.
bool IsByteKind(ColumnKind kind) noexcept;

// The grid's default width of a column of this kind, in characters, where it
// does not depend on the column (see ColumnInfo::DisplayWidth for the rest).
int DefaultDisplayWidth(ColumnKind kind) noexcept;

}  // namespace grid
