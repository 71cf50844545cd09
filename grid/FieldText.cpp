/*
 * Converts between field values and the text a user types or sees in the cell editor.
 * ValueFromText dispatches on the column kind: text kinds keep the text as typed, blank text
 * becomes NULL, integers are range-checked, booleans match a prefix, dates and times try the
 * regional formats before the fixed ISO and dotted forms, and the other numbers go through decimal
 * normalisation. Failures throw DalError with a message naming the text and field. EditText is the
 * reverse direction, and KindAcceptsChar and TextBeginning serve the editor and the cell display.
 */
#include "grid/FieldText.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "dbaccess/DalError.h"
#include "dbaccess/TextUtil.h"
#include "grid/DecimalText.h"
#include "grid/ValueText.h"

namespace grid {
namespace {

dbaccess::DalError fieldError(const char* kind, const std::string& message) {
  return dbaccess::DalError(kind, message, 0);
}

// "'text' is not a valid <what>", and " value for field 'name'" when given.
std::string notValid(const std::string& text, const char* what, const std::string* field = nullptr) {
  std::string m;
  m.append(1, '\'').append(text).append("' is not a valid ").append(what);
  if (field) m.append(" value for field '").append(*field).append(1, '\'');
  return m;
}

dbaccess::DalError invalid(const char* kind, const std::string& text, const char* what, const ColumnInfo& c) {
  return fieldError(kind, notValid(text, what, &c.fieldName));
}

bool isDigitText(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::int64_t> parseInteger(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  // Only digits may follow the sign, so spaces or a fraction are rejected before from_chars, which
  // would stop early on them.
  if (t.empty() || !isDigitText(t[0] == '-' ? t.substr(1) : t)) return std::nullopt;
  std::int64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // A value outside the 64-bit range sets an error in from_chars and gives nothing.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// The number with the regional separator made "."; nothing when it holds a
// "." that is not the regional separator.
std::optional<std::string> withPoint(std::string_view t, const RegionalFormats& f) {
  const std::string sep = f.decimalSeparator.toStdString();
  if (sep == ".") return std::string(t);
  if (t.find('.') != std::string_view::npos) return std::nullopt;
  // Only the first separator is replaced: with ",", "1,5" becomes "1.5", and "1,2,3" becomes
  // "1.2,3", which NormalizeDecimal then rejects.
  const auto at = sep.empty() ? std::string_view::npos : t.find(sep);
  if (at == std::string_view::npos) return std::string(t);
  std::string out(t.substr(0, at));
  out.append(1, '.').append(t.substr(at + sep.size()));
  return out;
}

FieldValue numberFromText(const std::string& text, std::string_view t, const ColumnInfo& c, const RegionalFormats& f,
                          const char* kind) {
  const auto point = withPoint(t, f);
  const bool floating = c.kind == ColumnKind::dtSingle || c.kind == ColumnKind::dtDouble;
  const bool hasExponent = point && point->find_first_of("eE") != std::string::npos;
  // Only dtSingle and dtDouble accept an exponent; currency and decimal kinds reject "1e3".
  if (!point || (hasExponent && !floating)) throw invalid(kind, text, "floating point", c);
  const auto normal = NormalizeDecimal(*point);
  if (!normal) throw invalid(kind, text, "floating point", c);
  if (floating) {
    double d = 0;
    const auto r = std::from_chars(normal->data(), normal->data() + normal->size(), d);
    if (r.ec != std::errc()) throw invalid(kind, text, "floating point", c);
    return d;
  }
  if (c.kind == ColumnKind::dtCurrency) {
    // Currency is held scaled by 10000, so "12.34" becomes 123400.
    const auto scaled = ScaledFromDecimal(*normal);
    if (!scaled) throw invalid(kind, text, "floating point", c);
    return Currency{*scaled};
  }
  // Every remaining kind reaching here is kept as exact decimal text.
  return Decimal{*normal, false};
}

FieldValue booleanFromText(const std::string& text, std::string_view t, const ColumnInfo& c, const char* kind) {
  for (std::string_view word : {std::string_view("True"), std::string_view("False")})
    if (t.size() <= word.size() && dbaccess::equalsNoCase(t, word.substr(0, t.size()))) return word == "True";
  throw invalid(kind, text, "boolean", c);
}

// A date, or a date and a time (timeFormat not empty), typed in the
// regional formats: the short date as the grid shows it, whose two-digit
// year takes the century of the window around the current year
// (WindowedYear), or the short date with a four-digit year, as the cell
// editor shows it.
QDateTime regionalDate(const QString& t, const QString& timeFormat, const RegionalFormats& f) {
  // The short date format is tried first, then the edit format with its four-digit year.
  for (const QString& dateFormat : {f.shortDateFormat, f.editDateFormat}) {
    const QString format = timeFormat.isEmpty() ? dateFormat : dateFormat + u' ' + timeFormat;
    QDateTime v = timeFormat.isEmpty() ? QDateTime(f.locale.toDate(t, format), QTime(0, 0))
                                       : f.locale.toDateTime(t, format);
    if (!v.isValid()) continue;
    // Windowing follows the short format only; when both formats are equal, the year is never
    // windowed.
    if (dateFormat != f.editDateFormat) {
      const QDate d = v.date();
      // For example, "01.02.30" typed in 2024 is read as 2030.
      v.setDate(QDate(WindowedYear(d.year() % 100, QDate::currentDate().year()), d.month(), d.day()));
      if (!v.isValid()) continue;  // 29 February of a year that has none
    }
    return v;
  }
  return {};
}

std::optional<DateTime> regionalDateTime(const QString& t, ColumnKind kind, const RegionalFormats& f) {
  // A time column is read with the long time format only, without a date.
  if (kind == ColumnKind::dtTime) {
    const QTime time = f.locale.toTime(t, f.longTimeFormat);
    if (!time.isValid()) return std::nullopt;
    return DateTime{0, time.msecsSinceStartOfDay()};
  }
  QDateTime v = regionalDate(t, QString(), f);
  // Date alone first, then date with time, except for dtDate columns.
  if (!v.isValid() && kind != ColumnKind::dtDate) v = regionalDate(t, f.longTimeFormat, f);
  if (!v.isValid()) return std::nullopt;
  const QDate date = v.date();
  // DayFromDate limits the accepted years to 1..9999.
  const auto day = DayFromDate(date.year(), date.month(), date.day());
  if (!day) return std::nullopt;
  return DateTime{*day, v.time().msecsSinceStartOfDay()};
}

FieldValue dateTimeFromText(const std::string& text, std::string_view t, const ColumnInfo& c,
                            const RegionalFormats& f) {
  std::optional<DateTime> v = regionalDateTime(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())), c.kind, f);
  // The fixed forms of ParseDateTimeText are the fallback when no regional format reads the text.
  if (!v) v = ParseDateTimeText(t);
  // A time column needs a value without a date, a date column a date at midnight, and the
  // date-and-time kinds take either.
  const bool fits = v && (c.kind == ColumnKind::dtTime ? !v->HasDate()
                                                       : c.kind == ColumnKind::dtDate ? v->HasDate() && v->msec == 0
                                                                                      : true);
  if (!fits) {
    const char* what = c.kind == ColumnKind::dtDate ? "date" : c.kind == ColumnKind::dtTime ? "time" : "date and time";
    // Date and time errors carry kConvertErrorKind rather than the errorKind passed to
    // ValueFromText.
    throw fieldError(kConvertErrorKind, notValid(text, what));
  }
  if (c.kind == ColumnKind::dtTime) return DateTime{0, v->msec};
  return *v;
}

}  // namespace

// dtWideMemo stays editable while dtMemo and dtXML do not, and neither byte kind is editable.
bool IsEditableKind(ColumnKind kind) noexcept {
  switch (kind) {
    case ColumnKind::dtByteString:
    case ColumnKind::dtBlob:
    case ColumnKind::dtMemo:
    case ColumnKind::dtXML: return false;
    default: return true;
  }
}

// Filters single keystrokes: integers take digits and signs, dtSingle and dtDouble add the decimal
// separator and E, currency and decimal kinds add only the separator, and every other editable
// kind takes any character from space upward.
bool KindAcceptsChar(ColumnKind kind, char32_t c, const RegionalFormats& formats) noexcept {
  if (!IsEditableKind(kind)) return false;
  const bool digitOrSign = (c >= U'0' && c <= U'9') || c == U'+' || c == U'-';
  if (IsIntegerKind(kind)) return digitOrSign;
  const QString sep = formats.decimalSeparator;
  // A decimal separator longer than one character is never accepted as a single keystroke.
  const bool separator = sep.size() == 1 && c == static_cast<char32_t>(sep[0].unicode());
  switch (kind) {
    case ColumnKind::dtSingle:
    case ColumnKind::dtDouble: return digitOrSign || separator || c == U'E' || c == U'e';
    case ColumnKind::dtCurrency:
    case ColumnKind::dtBCD:
    case ColumnKind::dtFmtBCD: return digitOrSign || separator;
    default: return c >= 32;
  }
}

bool ShowsTextBeginning(ColumnKind kind) noexcept {
  return kind == ColumnKind::dtMemo || kind == ColumnKind::dtWideMemo || kind == ColumnKind::dtXML;
}

// Counts UTF-8 characters by skipping continuation bytes and cuts at the first line break or after
// kCellTextChars characters, adding an ellipsis; for example, "ab\ncd" gives "ab…".
std::string TextBeginning(const std::string& text) {
  static constexpr std::string_view kLeftOut = "\xE2\x80\xA6";  // "…"
  int chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    if (byte == '\n' || byte == '\r' || chars == kCellTextChars) return text.substr(0, i).append(kLeftOut);
    ++chars;
  }
  return text;
}

std::string EditText(const FieldValue& value, const ColumnInfo& column, const RegionalFormats& formats) {
  // Currency and dtWideMemo use AsString's form rather than the display text.
  if (column.kind == ColumnKind::dtCurrency || column.kind == ColumnKind::dtWideMemo)
    return AsString(value, column, formats);
  if (IsDateTimeKind(column.kind)) {
    // The year in four digits: the text reads back to the same date.
    RegionalFormats edit = formats;
    edit.shortDateFormat = formats.editDateFormat;
    return DisplayText(value, column, edit);
  }
  return DisplayText(value, column, formats);
}

FieldValue ValueFromText(const std::string& text, const ColumnInfo& c, const RegionalFormats& f,
                         const char* errorKind) {
  if (!IsEditableKind(c.kind)) throw fieldError(errorKind, "Field '" + c.fieldName + "' cannot be modified");
  // Text kinds keep the text untrimmed, so leading and trailing spaces survive.
  if (IsTextKind(c.kind)) return text;
  const std::string trimmed = dbaccess::trimSpaces(text);
  // A blank entry for any other kind sets the field to NULL.
  if (trimmed.empty()) return {};
  if (IsIntegerKind(c.kind)) {
    const auto v = parseInteger(trimmed);
    const IntegerRange range = IntegerKindRange(c.kind);
    // For example, "300" for dtByte lies outside 0..255 and throws.
    if (!v || *v < range.low || *v > range.high) throw invalid(errorKind, text, "integer", c);
    return *v;
  }
  if (c.kind == ColumnKind::dtBoolean) return booleanFromText(text, trimmed, c, errorKind);
  if (IsDateTimeKind(c.kind)) return dateTimeFromText(text, trimmed, c, f);
  // Only floating, currency and decimal kinds reach this line.
  return numberFromText(text, trimmed, c, f, errorKind);
}

}  // namespace grid
