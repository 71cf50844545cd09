/*
 * Carries values between the engine's row reader, the StoredValue variant and statement parameters
 * without changing their storage class. ReadStored and ReadStoredInto map each storage class to
 * its alternative; the second reuses a string or byte buffer the target already holds, through
 * HoldAlternative. StoredParam binds each alternative back as the same class, and SameStored
 * compares two values.
 */
#include "grid/StoredValue.h"

#include <cstring>

namespace grid {

StoredValue ReadStored(const dbaccess::RowReader& row, int col) {
  switch (row.Type(col)) {
    case dbaccess::StorageClass::Integer: return row.Int64(col);
    case dbaccess::StorageClass::Float: return row.Double(col);
    case dbaccess::StorageClass::Text: return row.Text(col);
    case dbaccess::StorageClass::Binary: return row.Bytes(col);
    case dbaccess::StorageClass::Null: break;
  }
  return {};
}

void ReadStoredInto(const dbaccess::RowReader& row, int col, StoredValue& into) {
  switch (row.Type(col)) {
    case dbaccess::StorageClass::Integer: into = row.Int64(col); return;
    case dbaccess::StorageClass::Float: into = row.Double(col); return;
    // TextInto and BytesInto write into the buffer into already holds when it has that
    // alternative, so its capacity carries over from the row read before.
    case dbaccess::StorageClass::Text: row.TextInto(col, HoldAlternative<std::string>(into)); return;
    case dbaccess::StorageClass::Binary: row.BytesInto(col, HoldAlternative<Bytes>(into)); return;
    case dbaccess::StorageClass::Null: break;
  }
  // Null ends here and replaces whatever into held, so no value from an earlier row survives.
  into = std::monostate{};
}

dbaccess::ParamValue StoredParam(const StoredValue& value) {
  struct Visitor {
    dbaccess::ParamValue operator()(std::monostate) const { return {}; }
    dbaccess::ParamValue operator()(std::int64_t i) const { return i; }
    dbaccess::ParamValue operator()(double d) const { return d; }
    dbaccess::ParamValue operator()(const std::string& s) const { return s; }
    dbaccess::ParamValue operator()(const Bytes& b) const { return dbaccess::Blob(b.begin(), b.end()); }
  };
  return std::visit(Visitor{}, value);
}

bool SameStored(const StoredValue& a, const StoredValue& b) noexcept {
  if (a.index() != b.index()) return false;
  // Comparing the bytes makes 0.0 and -0.0 differ and lets a NaN equal one with the same bits,
  // where == would do neither.
  if (const auto* x = std::get_if<double>(&a)) return std::memcmp(x, &std::get<double>(b), sizeof(double)) == 0;
  return a == b;
}

}  // namespace grid
