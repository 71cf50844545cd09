#include "grid/ResultSetModel.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "grid/FieldText.h"
#include "grid/ValueText.h"
#include "grid/WriteBack.h"

namespace grid {

ResultSetModel::ResultSetModel(ResultSet& resultSet, QObject* parent)
    : QAbstractTableModel(parent), m_resultSet(&resultSet) {
  takeColumns();
  m_resultSet->AddObserver(this);
}

ResultSetModel::~ResultSetModel() {
  if (m_resultSet) m_resultSet->RemoveObserver(this);
}

void ResultSetModel::takeColumns() {
  m_columns = 0;
  m_rows = 0;
  m_current = -1;
  if (!m_resultSet) return;
  m_columns = m_resultSet->FieldCount();
  m_rows = shownRows();
  m_current = m_resultSet->RecNo() - 1;
}

// Every row once the result set knows how many there are (so that the
// scroll bar spans them all), else the rows fetched.
int ResultSetModel::shownRows() const noexcept {
  if (!m_resultSet) return 0;
  const std::int64_t known = m_resultSet->KnownRecordCount();
  if (known < 0) return m_resultSet->FetchedCount();
  return static_cast<int>(std::min<std::int64_t>(known, std::numeric_limits<int>::max()));
}

bool ResultSetModel::isFetched(int row) const noexcept {
  return m_resultSet && m_resultSet->RowAtHand(row);
}

void ResultSetModel::reconcileRows() {
  const int target = shownRows();
  if (target == m_rows) return;
  m_announcing = true;
  if (target > m_rows) {
    beginInsertRows(QModelIndex(), m_rows, target - 1);
    m_rows = target;
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), target, m_rows - 1);
    m_rows = target;
    endRemoveRows();
  }
  m_announcing = false;
}

int ResultSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int ResultSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_columns;
}

int ResultSetModel::fieldIndex(int column) const noexcept { return column >= 0 && column < m_columns ? column : -1; }

QVariant ResultSetModel::data(const QModelIndex& index, int role) const {
  if (!m_resultSet || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const int field = fieldIndex(index.column());
  if (!isFetched(index.row()) && role != FieldIndexRole) return {};
  try {
    switch (role) {
      case Qt::DisplayRole:
        if (ShowsTextBeginning(m_resultSet->FieldInfo(field).kind))
          return QString::fromStdString(TextBeginning(m_resultSet->AsStringAt(index.row(), field)));
        return QString::fromStdString(m_resultSet->DisplayTextAt(index.row(), field));
      case Qt::EditRole:
        if (index.row() == m_current) return QString::fromStdString(m_resultSet->EditTextAt(field));
        return QString::fromStdString(m_resultSet->DisplayTextAt(index.row(), field));
      case Qt::TextAlignmentRole: {
        const bool numeric = IsNumericKind(m_resultSet->FieldInfo(field).kind);
        return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
      }
      case FieldIndexRole:
        return field;
      default:
        return {};
    }
  } catch (...) {
    return {};
  }
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role != Qt::DisplayRole || section < 0 || section >= m_rows) return {};
    if (section != m_current || !m_resultSet) return QString();
    switch (m_resultSet->State()) {
      case DataSetState::dsEdit: return kEditingRowIndicator;
      case DataSetState::dsInsert: return kInsertingRowIndicator;
      default: return kCurrentRowIndicator;
    }
  }
  const int field = fieldIndex(section);
  if (!m_resultSet || field < 0 || field >= m_resultSet->FieldCount()) return {};
  const ColumnInfo& column = m_resultSet->FieldInfo(field);
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(column.fieldName);
    case DisplayWidthRole: return DisplayWidth(column);
    case FieldIndexRole: return field;
    default: return {};
  }
}

Qt::ItemFlags ResultSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  const int field = fieldIndex(index.column());
  if (!m_resultSet || field < 0 || field >= m_resultSet->FieldCount() || !isFetched(index.row())) return flags;
  const ColumnInfo& column = m_resultSet->FieldInfo(field);
  return IsWritable(column) && IsEditableKind(column.kind) ? flags | Qt::ItemIsEditable : flags;
}

// Not while the model announces a change: rows inserted from a slot of that
// announcement would reach the views before the change has ended.
bool ResultSetModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !m_announcing && m_resultSet && !m_resultSet->AllFetched() &&
         m_resultSet->KnownRecordCount() < 0;
}

void ResultSetModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  try {
    m_resultSet->FetchMore();
  } catch (...) {
    emit errorRaised(std::current_exception());
  }
}

void ResultSetModel::setCurrentRow(int row) {
  if (m_resultSet) m_resultSet->MoveTo(row + 1);
}

int ResultSetModel::InitialColumnWidth(int displayChars, int zeroWidth, int titleWidth) noexcept {
  return std::max(displayChars * zeroWidth + 4, titleWidth + 4);
}

void ResultSetModel::resume() {
  if (m_paused == 0 || --m_paused > 0 || !m_missed) return;
  m_missed = false;
  reconcileRows();
  if (m_rows > 0 && m_columns > 0) {
    emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
  }
  emit currentRowChanged(m_current);
}

void ResultSetModel::ResultSetAboutToReset() {
  m_announcing = true;
  beginResetModel();
}

void ResultSetModel::ResultSetReset() {
  takeColumns();
  endResetModel();
  m_announcing = false;
  emit currentRowChanged(m_current);
}

// Rows the model already shows (the count being known) change from empty
// to their values; rows past them are new.
void ResultSetModel::RowsFetched(int first, int count) {
  if (m_paused) {
    m_missed = true;
    return;
  }
  const int shownEnd = std::min(first + count, m_rows);
  if (first < shownEnd && m_columns > 0) emit dataChanged(index(first, 0), index(shownEnd - 1, m_columns - 1));
  reconcileRows();
}

void ResultSetModel::RecordCountKnown() {
  if (m_paused) {
    m_missed = true;
    return;
  }
  reconcileRows();
}

void ResultSetModel::CurrentRowChanged(int previous, int current) {
  m_current = current - 1;
  if (m_paused) {
    m_missed = true;
    return;
  }
  for (int row : {previous - 1, current - 1})
    if (row >= 0 && row < m_rows) emit headerDataChanged(Qt::Vertical, row, row);
  emit currentRowChanged(m_current);
}

void ResultSetModel::RowInserted(int row) {
  m_announcing = true;
  beginInsertRows(QModelIndex(), row, row);
  ++m_rows;
  if (m_current >= row) ++m_current;
  endInsertRows();
  m_announcing = false;
  reconcileRows();
}

void ResultSetModel::RowRemoved(int row) {
  m_announcing = true;
  beginRemoveRows(QModelIndex(), row, row);
  --m_rows;
  if (m_current > row) --m_current;
  else if (m_current == row) m_current = -1;
  endRemoveRows();
  m_announcing = false;
  reconcileRows();
}

void ResultSetModel::RowChanged(int row) {
  if (row < 0 || row >= m_rows || m_columns == 0) return;
  emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

void ResultSetModel::StateChanged() {
  if (m_current >= 0 && m_current < m_rows) emit headerDataChanged(Qt::Vertical, m_current, m_current);
}

void ResultSetModel::FieldNeedsValue(int field) { emit fieldNeedsValue(field); }

void ResultSetModel::ResultSetDestroyed() {
  beginResetModel();
  m_resultSet = nullptr;
  takeColumns();
  endResetModel();
}

}  // namespace grid
