/*
 * Resolves each Field handle through its owning ResultSet: every access first calls the owner's
 * checkField on the handle, then maps the field's index through m_fieldColumns to the column slot
 * used both in m_columns and in the current row's values. The text methods pass that value, the
 * stored value, the column and the owner's m_formats to the shared text functions, and edits are
 * forwarded to the owner's setters.
 */
#include "grid/Field.h"

#include "grid/ResultSet.h"
#include "grid/StoredText.h"

namespace grid {

const ColumnInfo& Field::Info() const {
  m_owner->checkField(*this);
  // Field positions and column positions differ; m_fieldColumns translates one to the other.
  return m_owner->m_columns[static_cast<std::size_t>(m_owner->m_fieldColumns[static_cast<std::size_t>(m_index)])];
}

const std::string& Field::FieldName() const { return Info().fieldName; }

const std::string& Field::DisplayLabel() const { return Info().fieldName; }

const FieldValue& Field::Value() const {
  m_owner->checkField(*this);
  return m_owner->m_currentRow.values[static_cast<std::size_t>(m_owner->m_fieldColumns[static_cast<std::size_t>(m_index)])];
}

const StoredValue* Field::Stored() const {
  m_owner->checkField(*this);
  return m_owner->currentStored(m_index);
}

// Each call checks the handle again, once for every part it reads.
std::string Field::AsString() const { return grid::AsString(Value(), Stored(), Info(), m_owner->m_formats); }

std::string Field::DisplayText() const { return grid::DisplayText(Value(), Stored(), Info(), m_owner->m_formats); }

}  // namespace grid

namespace grid {

std::string Field::EditText() const {
  m_owner->checkField(*this);
  return m_owner->EditTextAt(m_index);
}

void Field::SetValue(FieldValue value) {
  m_owner->checkField(*this);
  m_owner->SetFieldValue(m_index, std::move(value));
}

void Field::SetText(const std::string& text) {
  m_owner->checkField(*this);
  m_owner->SetFieldText(m_index, text);
}

}  // namespace grid
