// The two texts of a value. DisplayText is what the grid draws in the cell;
// AsString is the plain text that the window and the export read.
//
//   kind                 DisplayText                         AsString
//   integer kinds        digits, "-" for negatives           same
//   dtBoolean            "True" / "False"                    same
//   dtSingle, dtDouble   general form, 7 / 15 digits         general form, 15 digits
//   dtCurrency           regional currency format            general form, 15 digits
//   dtBCD, dtFmtBCD      plain decimal ("BCD overflow")      same
//   dtDate               regional short date                 same
//   dtTime               regional long time                  same
//   dtDateTime(Stamp)    short date, " ", long time          same
//                        (the time left out at midnight)
//   string kinds, GUID   the text                            same
//   dtMemo, dtWideMemo   "(MEMO)", "(WIDEMEMO)"               the text
//   dtBlob               "(BLOB)"                            the bytes as Windows-1252
//   dtXML                "(XML)"                             the text
//   dtByteString         "(VARBYTES)", fixed "(BYTES)"        the bytes as UTF-16LE units
// A NULL gives the empty text, except in DisplayText of the descriptor
// kinds, which show the descriptor as written: "(Memo)", "(WideMemo)",
// "(Blob)", "(xml)", "(VarBytes)", "(Bytes)". Numbers use the regional
// decimal separator. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "grid/ColumnInfo.h"
#include "grid/FieldValue.h"
#include "grid/RegionalFormats.h"

namespace grid {

std::string DisplayText(const FieldValue& value, const ColumnInfo& column, const RegionalFormats& formats);
std::string AsString(const FieldValue& value, const ColumnInfo& column, const RegionalFormats& formats);

// The general form of a number with at most `digits` significant digits:
// trailing zeros dropped; fixed notation while the integer part has no more
// digits than that and the value is 0 or at least 0.0001 in magnitude, else
// scientific with "E" and an exponent without "+" and leading zeros.
std::string FormatGeneral(double value, int digits, std::string_view decimalSeparator);
// The shortest digits that read back as the same double, laid out as the
// general form with 17 digits ("32.38", "0.30000000000000004", "1E20").
std::string FormatShortest(double value, std::string_view decimalSeparator);

// The text shown for a decimal that could not be converted.
inline constexpr const char* kBcdOverflow = "BCD overflow";

}  // namespace grid
