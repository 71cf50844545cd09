// The cell editor's text of a field and the way typed text becomes a value.
//
// The grid draws a value's DisplayText, except that a long text (dtMemo,
// dtWideMemo, dtXML) shows its beginning rather than the descriptor: the
// first line, cut after kCellTextChars characters, "…" marking what was
// left out; a NULL shows nothing.
//
// The editor shows the value as the grid does (DisplayText), except that a
// currency shows no currency symbol, a date its year in four digits (the
// short date may have two, which would not read back to the same century)
// and a dtWideMemo the whole text.
//
// Typed text is converted to the field's kind; an empty text is NULL, except
// in text fields, where it is the empty text:
//   integer kinds    "+"/"-" and digits, within the kind's range, else
//                    "'x' is not a valid integer value for field 'f'"
//   floating, decimal and currency kinds
//                    a number with the regional decimal separator (floating
//                    kinds also with an exponent "E"/"e"), else
//                    "'x' is not a valid floating point value for field 'f'"
//   dtBoolean        any leading part of "True" or "False", letter case
//                    ignored, else "'x' is not a valid boolean value for
//                    field 'f'"
//   date and time kinds
//                    the regional short date and long time formats, with
//                    a two- or four-digit year (a two-digit year is the one
//                    within 50 years of the current year; the engine's own
//                    forms are also read), else "'x' is not a valid date" /
//                    "... time" / "... date and time"
//   text kinds       the text as typed
// Kinds that cannot be edited (dtByteString, dtBlob, dtMemo, dtXML) refuse
// with "Field 'f' cannot be modified".
#pragma once

#include <string>

#include "grid/ColumnInfo.h"
#include "grid/FieldValue.h"
#include "grid/RegionalFormats.h"

namespace grid {

// The kind name of the conversion errors of dates and times.
inline constexpr const char* kConvertErrorKind = "EConvertError";

// Whether the grid's cell editor may edit a column of this kind.
bool IsEditableKind(ColumnKind kind) noexcept;

// The kind accepts the character as typed into a closed cell (which opens
// the editor with it).
bool KindAcceptsChar(ColumnKind kind, char32_t c, const RegionalFormats& formats) noexcept;

// How many characters of a long text's first line a cell shows.
inline constexpr int kCellTextChars = 300;

// Whether the grid shows the beginning of the kind's text in a cell.
bool ShowsTextBeginning(ColumnKind kind) noexcept;

// The beginning of a UTF-8 text as a cell shows it: up to the first line
// break and at most kCellTextChars characters, with "…" where anything
// was left out.
std::string TextBeginning(const std::string& text);

// The text the cell editor starts with.
std::string EditText(const FieldValue& value, const ColumnInfo& column, const RegionalFormats& formats);

// The value that text gives the field; raises the conversion's message.
// errorKind names the kind of the field messages.
FieldValue ValueFromText(const std::string& text, const ColumnInfo& column, const RegionalFormats& formats,
                         const char* errorKind);

}  // namespace grid
