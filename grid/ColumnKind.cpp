/*
 * Maps each column kind to its name, to the kind groups the grid tests (integer, numeric, date and
 * time, long data, text, byte), to the range an integer kind holds and to a default display width.
 * Every function is a switch or a chain of comparisons over the enum with no shared state, so each
 * answers for one kind on its own. A kind can fall in more than one group: dtMemo, dtWideMemo and
 * dtXML are both long data and text, and dtBlob is both long data and byte.
 */
#include "grid/ColumnKind.h"

#include <limits>

namespace grid {

std::string_view KindName(ColumnKind kind) noexcept {
  switch (kind) {
    case ColumnKind::dtBoolean: return "dtBoolean";
    case ColumnKind::dtSByte: return "dtSByte";
    case ColumnKind::dtInt16: return "dtInt16";
    case ColumnKind::dtInt32: return "dtInt32";
    case ColumnKind::dtInt64: return "dtInt64";
    case ColumnKind::dtByte: return "dtByte";
    case ColumnKind::dtUInt16: return "dtUInt16";
    case ColumnKind::dtUInt32: return "dtUInt32";
    case ColumnKind::dtUInt64: return "dtUInt64";
    case ColumnKind::dtSingle: return "dtSingle";
    case ColumnKind::dtDouble: return "dtDouble";
    case ColumnKind::dtCurrency: return "dtCurrency";
    case ColumnKind::dtBCD: return "dtBCD";
    case ColumnKind::dtFmtBCD: return "dtFmtBCD";
    case ColumnKind::dtDate: return "dtDate";
    case ColumnKind::dtTime: return "dtTime";
    case ColumnKind::dtDateTime: return "dtDateTime";
    case ColumnKind::dtDateTimeStamp: return "dtDateTimeStamp";
    case ColumnKind::dtTimeIntervalFull: return "dtTimeIntervalFull";
    case ColumnKind::dtAnsiString: return "dtAnsiString";
    case ColumnKind::dtWideString: return "dtWideString";
    case ColumnKind::dtByteString: return "dtByteString";
    case ColumnKind::dtMemo: return "dtMemo";
    case ColumnKind::dtWideMemo: return "dtWideMemo";
    case ColumnKind::dtBlob: return "dtBlob";
    case ColumnKind::dtXML: return "dtXML";
    case ColumnKind::dtGUID: return "dtGUID";
  }
  // Every enumerator returns above, so only a value cast from an integer that names no enumerator
  // reaches this line.
  return "dtUnknown";
}

// Signed and unsigned kinds of each width count; dtBoolean does not.
bool IsIntegerKind(ColumnKind kind) noexcept {
  switch (kind) {
    case ColumnKind::dtSByte:
    case ColumnKind::dtInt16:
    case ColumnKind::dtInt32:
    case ColumnKind::dtInt64:
    case ColumnKind::dtByte:
    case ColumnKind::dtUInt16:
    case ColumnKind::dtUInt32:
    case ColumnKind::dtUInt64:
      return true;
    default:
      return false;
  }
}

bool IsNumericKind(ColumnKind kind) noexcept {
  // Built on IsIntegerKind, so a kind added there also becomes numeric here.
  return IsIntegerKind(kind) || kind == ColumnKind::dtSingle || kind == ColumnKind::dtDouble ||
         kind == ColumnKind::dtCurrency || kind == ColumnKind::dtBCD || kind == ColumnKind::dtFmtBCD;
}

// Each bound fits std::int64_t, which lets callers compare a parsed 64-bit value against both ends
// without casts.
IntegerRange IntegerKindRange(ColumnKind kind) noexcept {
  using L = std::numeric_limits<std::int64_t>;
  switch (kind) {
    case ColumnKind::dtSByte: return {-128, 127};
    case ColumnKind::dtInt16: return {-32768, 32767};
    case ColumnKind::dtInt32: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case ColumnKind::dtByte: return {0, 255};
    case ColumnKind::dtUInt16: return {0, 65535};
    case ColumnKind::dtUInt32: return {0, std::numeric_limits<std::uint32_t>::max()};
    // The upper bound stops at the largest signed 64-bit value because IntegerRange holds int64
    // bounds.
    case ColumnKind::dtUInt64: return {0, L::max()};
    // Non-integer kinds get the whole 64-bit range, so a range check made for them rejects no
    // 64-bit value.
    default: return {L::min(), L::max()};
  }
}

bool IsDateTimeKind(ColumnKind kind) noexcept {
  return kind == ColumnKind::dtDate || kind == ColumnKind::dtTime || kind == ColumnKind::dtDateTime ||
         kind == ColumnKind::dtDateTimeStamp;
}

bool IsLongDataKind(ColumnKind kind) noexcept {
  return kind == ColumnKind::dtMemo || kind == ColumnKind::dtWideMemo || kind == ColumnKind::dtBlob ||
         kind == ColumnKind::dtXML;
}

// dtGUID and dtTimeIntervalFull count as text although they are not string kinds; dtByteString and
// dtBlob do not count.
bool IsTextKind(ColumnKind kind) noexcept {
  switch (kind) {
    case ColumnKind::dtAnsiString:
    case ColumnKind::dtWideString:
    case ColumnKind::dtMemo:
    case ColumnKind::dtWideMemo:
    case ColumnKind::dtXML:
    case ColumnKind::dtGUID:
    case ColumnKind::dtTimeIntervalFull:
      return true;
    default:
      return false;
  }
}

bool IsByteKind(ColumnKind kind) noexcept {
  return kind == ColumnKind::dtByteString || kind == ColumnKind::dtBlob;
}

// dtBoolean's 5 is the length of "False" and dtGUID's 38 the length of a braced, hyphenated GUID;
// every kind not listed, strings included, gets 10.
int DefaultDisplayWidth(ColumnKind kind) noexcept {
  switch (kind) {
    case ColumnKind::dtBoolean: return 5;
    case ColumnKind::dtInt64:
    case ColumnKind::dtUInt64: return 15;
    case ColumnKind::dtTime:
    case ColumnKind::dtDate: return 10;
    case ColumnKind::dtDateTime: return 18;
    case ColumnKind::dtDateTimeStamp: return 34;
    case ColumnKind::dtGUID: return 38;
    default: return 10;
  }
}

}  // namespace grid
