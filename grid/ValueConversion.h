// Values between the engine and the result set.
//
// Reading: each value is taken from the statement in the storage form its
// kind needs (the engine converts a value stored in another form by its own
// rules): integers for the integer kinds, doubles for dtSingle and dtDouble,
// text for the text kinds, bytes for the byte kinds. Booleans, currency,
// decimals and dates are taken in the form in which they are stored and
// converted here. A NULL is NULL whatever the kind.
//
// Writing (the values of generated statements): integers as integers,
// floating kinds as reals, text kinds as text, byte kinds as blobs,
// booleans as 1 or 0, decimals and currency as text with "." as separator,
// dates and times as text in the engine's date forms.
#pragma once

#include "dbaccess/CommandParams.h"
#include "dbaccess/RowReader.h"
#include "grid/ColumnKind.h"
#include "grid/FieldValue.h"
#include "grid/StoredValue.h"

namespace grid {

// Column col of the row at hand as a value of kind.
FieldValue ReadValue(const dbaccess::RowReader& row, int col, ColumnKind kind);
// Columns 0 .. kinds.size() - 1 of the row at hand, each as stored and as a
// value of its kind.
void ReadRow(const dbaccess::RowReader& row, const std::vector<ColumnKind>& kinds, Row& into);

// The data type of a statement parameter that carries a value of kind.
dbaccess::ParamType StatementParamType(ColumnKind kind) noexcept;
// The value as a statement parameter carries it; NULL stays NULL.
dbaccess::ParamValue StatementValue(const FieldValue& value, ColumnKind kind);

// Text that reads as true in a boolean column: first character "1", "T",
// "t", "Y" or "y", or "yes" or "on" in any letter case.
bool TextIsTrue(std::string_view text) noexcept;

}  // namespace grid
