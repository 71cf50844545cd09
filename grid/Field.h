// A field of the ResultSet: one result column with the current row's value.
// A Field is a small handle (the result set and the field's position); it
// reads through to the result set, so it always sees the current row. Once
// the result set closes or opens another statement, every read through an
// older handle fails with the closed-dataset error.
#pragma once

#include <cstdint>
#include <string>

#include "grid/ColumnInfo.h"
#include "grid/FieldValue.h"
#include "grid/StoredValue.h"

namespace grid {

class ResultSet;

class Field {
public:
  // The field's name: the column's name, made unique ("a", "a_1", ...).
  const std::string& FieldName() const;
  // The column title: the field name.
  const std::string& DisplayLabel() const;
  // The description of the column (valid while the result set stays open
  // on the same statement).
  const ColumnInfo& Info() const;
  ColumnKind Kind() const { return Info().kind; }
  int Index() const noexcept { return m_index; }  // 0-based, among the fields
  bool ReadOnly() const { return Info().readOnly; }
  bool Required() const { return Info().required; }

  // The current row's value; NULL when the result has no rows.
  const FieldValue& Value() const;
  bool IsNull() const { return grid::IsNull(Value()); }
  // The current row's value as the engine stored it; null when it is not
  // known (a new row) or the user set the field in the row being edited.
  const StoredValue* Stored() const;
  // The value's texts (StoredText.h: where the kind cannot hold the stored
  // value, the stored value's own texts).
  std::string AsString() const;
  std::string DisplayText() const;
  // The cell editor's text (FieldText.h).
  std::string EditText() const;

  // Set the value of the row being edited or inserted (ResultSet::SetFieldValue).
  void SetValue(FieldValue value);
  void SetText(const std::string& text);

private:
  friend class ResultSet;
  Field(const ResultSet& owner, int index, std::uint64_t generation) noexcept
      : m_owner(const_cast<ResultSet*>(&owner)), m_index(index), m_generation(generation) {}

  ResultSet* m_owner;
  int m_index;
  std::uint64_t m_generation;
};

}  // namespace grid
