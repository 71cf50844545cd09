// What a field's value becomes in an exported sheet: the one place of the
// export's cell rule, the same whatever the user's regional settings (the
// grid's texts follow them; a sheet must not):
//   integer, floating, currency and decimal kinds
//                    a number cell from the value; an integer or decimal of
//                    more than 15 significant digits, which a sheet's number
//                    would round, goes out as its exact decimal text
//   date and time kinds
//                    the engine's text forms: "YYYY-MM-DD", "HH:MM:SS.mmm",
//                    or both joined by a space (the date alone at midnight)
//   byte kinds       the bytes in hexadecimal, two upper-case digits each
//   other kinds      the field's plain text (AsString): "True" / "False",
//                    the whole text of a text
//   NULL             nothing (an empty cell)
// A value as stored counts where the field's kind cannot hold it
// (grid/StoredText.h): an integer as an integer kind's, a real as a number
// cell of the double, a text as a text, bytes in hexadecimal. A real of a
// numeric kind is always the stored double, with all its digits.
#pragma once

#include "export/Variant.h"

namespace grid {
class Field;
}

namespace exporter {

// The value "cells" receives for the field's value in the current row. A
// text is borrowed from the row: pass the result on before the row moves.
Variant FieldCell(const grid::Field& field);

}  // namespace exporter
