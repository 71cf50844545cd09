// Values as stored, where a field's kind cannot hold them.
//
// The engine keeps any value in any column; the declared type only suggests
// a kind (32.38 in a NUMERIC column, whose kind is dtInt64; 'n/a' in an
// INTEGER column; a BLOB in a TEXT column). A field's converted value
// (ValueConversion.h) shows its texts by the kind's rules (ValueText.h) only
// where the kind holds the stored value exactly: converting the stored value
// to the kind and back gives the same value. Elsewhere every text of the
// field is the stored value in its own form, so that nothing is ever shown,
// copied or exported cut or changed.
//
// The kind holds the stored value when (NULL always):
//   integer kinds      INTEGER within the kind's range; a REAL that is a
//                      whole number within it; TEXT that is a decimal number
//                      of that integer ("12", " 12", "1.2e1"; not "12abc")
//   dtBoolean          INTEGER or REAL 0 or 1; TEXT "True" or "False" in
//                      any letter case
//   dtSingle           a number (or TEXT of one) that a single-precision
//                      float holds exactly
//   dtDouble           INTEGER that a double holds exactly; any REAL; TEXT
//                      that is the decimal number of the double it gives
//   dtCurrency         a number (or TEXT of one) with at most 4 fraction
//                      digits, within the kind's range
//   decimal kinds      any finite number; TEXT that is a decimal number
//   date and time kinds
//                      a Julian day number (INTEGER, REAL or TEXT of one)
//                      that is a valid date and time to the millisecond, or
//                      TEXT in a date form of DateTime.h, and the kind shows
//                      all of it: dtDate no time of day, dtTime no date
//   text kinds         INTEGER; a REAL whose text from the engine reads back
//                      to the same double; any TEXT
//   byte kinds         BLOB only
// A BLOB fits only the byte kinds.
//
// The own form of a stored value: an integer its digits; a real the shortest
// text that reads back to the same double (FormatShortest), with "." in
// AsString and the regional decimal separator in DisplayText; a text the
// text; a BLOB in DisplayText the kind's descriptor ("(BLOB)" where the
// kind has none), in AsString its bytes: as text for the text kinds (as the
// engine's text functions give them), else one character per byte as a
// dtBlob field gives them.
#pragma once

#include <string>

#include "grid/ColumnInfo.h"
#include "grid/FieldValue.h"
#include "grid/RegionalFormats.h"
#include "grid/StoredValue.h"

namespace grid {

// Whether a field of kind, whose converted value is value, holds stored.
bool KindHolds(const StoredValue& stored, const FieldValue& value, ColumnKind kind);

// The texts of a field's value that was read as stored. stored is null
// where the stored value is not known or no longer counts (a new row, a
// value the user set); the value's own texts count then.
std::string DisplayText(const FieldValue& value, const StoredValue* stored, const ColumnInfo& column,
                        const RegionalFormats& formats);
std::string AsString(const FieldValue& value, const StoredValue* stored, const ColumnInfo& column,
                     const RegionalFormats& formats);

// The cell editor's first text (FieldText.h); the stored value's DisplayText
// where the kind cannot hold it, which reads back to the stored value.
std::string EditText(const FieldValue& value, const StoredValue* stored, const ColumnInfo& column,
                     const RegionalFormats& formats);

// The value a field shows: its converted value where the kind holds the
// stored value, else the stored value (an integer, a real, a text or bytes).
FieldValue ShownValue(const FieldValue& value, const StoredValue* stored, ColumnKind kind);

}  // namespace grid
