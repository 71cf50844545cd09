#include "grid/StoredText.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "dbaccess/TextUtil.h"
#include "grid/DecimalText.h"
#include "grid/FieldText.h"
#include "grid/ValueText.h"

namespace grid {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// The plain decimal text (DecimalText.h) of a stored number or of a text
// that is a decimal number; nothing for anything else.
std::optional<std::string> storedDecimal(const StoredValue& stored) {
  if (const auto* i = std::get_if<std::int64_t>(&stored)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&stored)) return DecimalFromDouble(*d);
  if (const auto* t = std::get_if<std::string>(&stored)) return NormalizeDecimal(*t);
  return std::nullopt;
}

// The plain decimal text of a numeric kind's value; nothing for a value
// that is no number.
std::optional<std::string> valueDecimal(const FieldValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return DecimalFromDouble(*d);
  if (const auto* c = std::get_if<Currency>(&value)) return DecimalFromScaled(c->scaled);
  if (const auto* b = std::get_if<Decimal>(&value)) {
    if (b->overflow) return std::nullopt;
    return b->text;
  }
  return std::nullopt;
}

bool numberHeld(const StoredValue& stored, const FieldValue& value, ColumnKind kind) {
  const std::optional<std::string> s = storedDecimal(stored);
  if (!s || *s != valueDecimal(value)) return false;
  if (IsIntegerKind(kind)) {
    const IntegerRange range = IntegerKindRange(kind);
    const std::int64_t i = std::get<std::int64_t>(value);
    return i >= range.low && i <= range.high;
  }
  if (kind == ColumnKind::dtSingle) {
    const double d = std::get<double>(value);
    return static_cast<double>(static_cast<float>(d)) == d;
  }
  return true;
}

bool booleanHeld(const StoredValue& stored, const FieldValue& value) {
  const bool b = std::get<bool>(value);
  if (const auto* t = std::get_if<std::string>(&stored)) return dbaccess::equalsNoCase(*t, b ? "True" : "False");
  const std::optional<std::string> s = storedDecimal(stored);
  return s && *s == (b ? "1" : "0");
}

// The Julian day number of a date and time, as the engine's date functions
// compute it from milliseconds.
double julianDay(const DateTime& v) {
  return static_cast<double>(static_cast<std::int64_t>(v.day) * kMsPerDay + v.msec - kMsPerDay / 2) /
         static_cast<double>(kMsPerDay);
}

bool dateTimeHeld(const StoredValue& stored, const FieldValue& value, ColumnKind kind) {
  const auto* v = std::get_if<DateTime>(&value);
  if (!v) return false;
  if (kind == ColumnKind::dtDate && v->msec != 0) return false;
  if (kind == ColumnKind::dtTime && v->HasDate()) return false;
  if (const auto* t = std::get_if<std::string>(&stored)) {
    if (const std::optional<DateTime> parsed = ParseDateTimeText(*t)) return *parsed == *v;
  }
  // A Julian day number, stored as a number or as its text.
  const std::optional<std::string> s = storedDecimal(stored);
  return s && v->HasDate() && *s == DecimalFromDouble(julianDay(*v));
}

// A number stored where a text kind reads it: a real as the engine's text
// functions give it reads back to the same double; an integer's text is
// its digits.
bool textHeld(const StoredValue& stored, const FieldValue& value) {
  const auto* text = std::get_if<std::string>(&value);
  if (!text) return false;
  const std::optional<std::string> s = storedDecimal(stored);
  return s && *s == NormalizeDecimal(*text);
}

// A stored BLOB's descriptor for a field of column's kind.
std::string blobDescriptor(const ColumnInfo& column, const FieldValue& value, const RegionalFormats& formats) {
  switch (column.kind) {
    case ColumnKind::dtMemo:
    case ColumnKind::dtWideMemo:
    case ColumnKind::dtXML: return DisplayText(value, column, formats);
    default: return "(BLOB)";
  }
}

// The stored value's own text; display: DisplayText, else AsString.
std::string storedText(const StoredValue& stored, const FieldValue& value, const ColumnInfo& column,
                       const RegionalFormats& formats, bool display) {
  if (const auto* i = std::get_if<std::int64_t>(&stored)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&stored))
    return FormatShortest(*d, display ? formats.DecimalSeparatorText() : std::string("."));
  if (const auto* t = std::get_if<std::string>(&stored)) return *t;
  if (const auto* b = std::get_if<Bytes>(&stored)) {
    if (display) return blobDescriptor(column, value, formats);
    if (IsTextKind(column.kind)) return std::string(b->begin(), b->end());
    ColumnInfo blob;
    blob.kind = ColumnKind::dtBlob;
    return grid::AsString(FieldValue(*b), blob, formats);
  }
  return {};
}

}  // namespace

bool KindHolds(const StoredValue& stored, const FieldValue& value, ColumnKind kind) {
  if (std::holds_alternative<std::monostate>(stored)) return true;
  // The common cases first: a value stored in the form its kind reads is
  // that value.
  if (const auto* i = std::get_if<std::int64_t>(&stored); i && IsIntegerKind(kind)) {
    const IntegerRange range = IntegerKindRange(kind);
    return *i >= range.low && *i <= range.high;
  }
  if (std::holds_alternative<double>(stored) && kind == ColumnKind::dtDouble) return true;
  if (std::holds_alternative<std::string>(stored) && IsTextKind(kind)) return true;
  if (IsByteKind(kind)) return std::holds_alternative<Bytes>(stored);
  if (std::holds_alternative<Bytes>(stored)) return false;
  if (IsTextKind(kind)) return textHeld(stored, value);
  if (kind == ColumnKind::dtBoolean) return !IsNull(value) && booleanHeld(stored, value);
  if (IsDateTimeKind(kind)) return dateTimeHeld(stored, value, kind);
  return numberHeld(stored, value, kind);
}

std::string DisplayText(const FieldValue& value, const StoredValue* stored, const ColumnInfo& column,
                        const RegionalFormats& formats) {
  if (!stored || KindHolds(*stored, value, column.kind)) return DisplayText(value, column, formats);
  return storedText(*stored, value, column, formats, true);
}

std::string AsString(const FieldValue& value, const StoredValue* stored, const ColumnInfo& column,
                     const RegionalFormats& formats) {
  if (!stored || KindHolds(*stored, value, column.kind)) return AsString(value, column, formats);
  return storedText(*stored, value, column, formats, false);
}

std::string EditText(const FieldValue& value, const StoredValue* stored, const ColumnInfo& column,
                     const RegionalFormats& formats) {
  if (!stored || KindHolds(*stored, value, column.kind)) return EditText(value, column, formats);
  return storedText(*stored, value, column, formats, true);
}

FieldValue ShownValue(const FieldValue& value, const StoredValue* stored, ColumnKind kind) {
  if (!stored || KindHolds(*stored, value, kind)) return value;
  return std::visit([](const auto& v) -> FieldValue { return v; }, *stored);
}

}  // namespace grid
