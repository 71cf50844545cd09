// The text a value is written as into a file for data exchange (the CSV
// export): the value in the form the write-back stores it
// (grid/ValueConversion.h), independent of the regional settings. NULL has
// no text; an integer is its digits; a real the shortest text that reads
// back to the same double, with "." as the decimal point and ".0" after a
// whole number ("Inf" and "-Inf" as the engine writes them); a text is the text; bytes are their hex
// digits in upper case (as the engine's hex() writes them); dates and times
// are in the engine's date forms; booleans are 1 and 0. A value whose
// field's kind cannot hold the value as stored (grid/StoredText.h) is
// written as stored: its storage class in the same forms.
#pragma once

#include <optional>
#include <string>

#include "grid/ColumnKind.h"
#include "grid/FieldValue.h"
#include "grid/StoredValue.h"

namespace exporter {

std::optional<std::string> ExchangeText(const grid::FieldValue& value, grid::ColumnKind kind);
// stored: the value as stored, or null when not known.
std::optional<std::string> ExchangeText(const grid::FieldValue& value, const grid::StoredValue* stored,
                                        grid::ColumnKind kind);

}  // namespace exporter
