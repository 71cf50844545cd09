// A value as the engine stored it: its storage class and its bytes, before
// any conversion to a field's kind. A row keeps these beside the converted
// values its fields show; what identifies a row for an UPDATE or a DELETE
// is always this form (or the row identifier), never a conversion:
//   NULL     std::monostate
//   INTEGER  std::int64_t
//   REAL     double
//   TEXT     std::string (UTF-8, exactly as stored: no blank trimmed)
//   BLOB     Bytes
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "dbaccess/RowReader.h"
#include "grid/FieldValue.h"

namespace grid {

using StoredValue = std::variant<std::monostate, std::int64_t, double, std::string, Bytes>;

// One row of a result: the converted value of every column, and the values
// as stored. stored is empty while they are not known (a new row until it
// has been read back from the table).
struct Row {
  std::vector<FieldValue> values;
  std::vector<StoredValue> stored;

  bool StoredKnown() const noexcept { return !stored.empty(); }
};

// Column col of the row at hand as the engine holds it.
StoredValue ReadStored(const dbaccess::RowReader& row, int col);
// The same into a value of a row read before, whose text or bytes buffer
// is reused.
void ReadStoredInto(const dbaccess::RowReader& row, int col, StoredValue& into);

// The alternative T of v, made so when v holds another; a T that v holds
// already keeps its buffer for the next value.
template <class T, class Variant>
T& HoldAlternative(Variant& v) {
  if (T* held = std::get_if<T>(&v)) return *held;
  return v.template emplace<T>();
}
// The value as a statement parameter binds it: the same storage class and
// bytes, so that a comparison finds what was stored.
dbaccess::ParamValue StoredParam(const StoredValue& value);
// Whether two stored values are the same value in the same class, a real
// compared bit for bit.
bool SameStored(const StoredValue& a, const StoredValue& b) noexcept;

}  // namespace grid
