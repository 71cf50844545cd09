/*
 * Turns a ResultSet into a Qt table model whose rows are a window of at most RowWindow() result
 * rows starting at m_offset. The model registers as the result set's observer and maps each
 * notification onto Qt's begin/end calls, dataChanged, header updates or a layout change.
 * reconcileRows brings the row count in line with shownRows; moveWindow slides the window and
 * moves persistent indexes with it. When rows come or go inside a windowed model, resetRows falls
 * back to a full reset instead. m_announcing is set between every begin and end, which keeps
 * canFetchMore from answering then; pause/resume nest, and m_missed records what to replay at the
 * outermost resume.
 */
#include "grid/ResultSetModel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "grid/FieldText.h"
#include "grid/ValueText.h"
#include "grid/WriteBack.h"

namespace grid {
namespace {

std::atomic<int> g_rowWindow{ResultSetModel::DefaultRowWindow};

}  // namespace

int ResultSetModel::RowWindow() noexcept { return g_rowWindow.load(std::memory_order_relaxed); }

// Stored as at least 1, so SetRowWindow(0) or a negative value gives a one-row window rather than
// an empty one.
void ResultSetModel::SetRowWindow(int rows) noexcept { g_rowWindow.store(std::max(rows, 1), std::memory_order_relaxed); }

ResultSetModel::ResultSetModel(ResultSet& resultSet, QObject* parent)
    : QAbstractTableModel(parent), m_resultSet(&resultSet) {
  // Counts are filled before registering, so any notification that follows finds them set.
  takeColumns();
  m_resultSet->AddObserver(this);
}

ResultSetModel::~ResultSetModel() {
  // m_resultSet is null after ResultSetDestroyed, so a result set that went first is not touched.
  if (m_resultSet) m_resultSet->RemoveObserver(this);
}

// Every count is cleared first, so with no result set the model is empty and the offset starts at
// 0.
void ResultSetModel::takeColumns() {
  m_columns = 0;
  m_rows = 0;
  m_total = 0;
  m_offset = 0;
  m_current = -1;
  if (!m_resultSet) return;
  m_columns = m_resultSet->FieldCount();
  m_total = shownRows();
  m_rows = std::min(m_total, RowWindow());
  // RecNo is 1-based with 0 for none, so none becomes -1.
  m_current = m_resultSet->RecNo() - 1;
}

// Every row once the result set knows how many there are (so that the
// scroll bar spans them all), else the rows fetched.
int ResultSetModel::shownRows() const noexcept {
  if (!m_resultSet) return 0;
  const std::int64_t known = m_resultSet->KnownRecordCount();
  if (known < 0) return m_resultSet->FetchedCount();
  // A 64-bit count is capped to int, e.g. 3,000,000,000 rows span 2,147,483,647.
  return static_cast<int>(std::min<std::int64_t>(known, std::numeric_limits<int>::max()));
}

bool ResultSetModel::isFetched(int row) const noexcept {
  return m_resultSet && m_resultSet->RowAtHand(row);
}

int ResultSetModel::modelRow(int resultRow) const noexcept {
  const int row = resultRow - m_offset;
  // E.g. offset 1000 and 500 rows: result row 1200 is model row 200, and result row 1600 gives -1.
  return row >= 0 && row < m_rows ? row : -1;
}

// The window keeps its offset where the new rows allow; the model's rows
// come or go at its end.
void ResultSetModel::reconcileRows() {
  const int total = shownRows();
  if (total == m_total) return;
  const int rows = std::min(total, RowWindow());
  // Slides the window back before rows are taken from the end. E.g. window 100, offset 900, total
  // falling from 1000 to 950: the offset becomes 850. moveWindow still clamps against the old
  // m_total, which is at least as large.
  if (m_offset > total - rows) moveWindow(total - rows);
  m_total = total;
  if (rows != m_rows) {
    m_announcing = true;
    if (rows > m_rows) {
      // New rows always join at the end of the model.
      beginInsertRows(QModelIndex(), m_rows, rows - 1);
      m_rows = rows;
      endInsertRows();
    } else {
      beginRemoveRows(QModelIndex(), rows, m_rows - 1);
      m_rows = rows;
      endRemoveRows();
    }
    m_announcing = false;
  }
  emit totalRowsChanged();
}

void ResultSetModel::showRows(int first, int last) {
  // An empty model or a range already inside the window leaves the offset alone.
  if (m_rows == 0 || (first >= m_offset && last < m_offset + m_rows)) return;
  const int span = std::max(last - first + 1, 0);
  // E.g. 100 model rows and rows 500..509: the span is 10, the offset becomes 500 - 45 = 455, and
  // the window shows 455..554.
  moveWindow(first - std::max(m_rows - span, 0) / 2);
}

// A layout change: the rows keep their number, each shows another result
// row, and every persistent index follows its result row.
void ResultSetModel::moveWindow(int offset) {
  offset = std::clamp(offset, 0, std::max(m_total - m_rows, 0));
  if (offset == m_offset) return;
  m_announcing = true;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  // The result row at model row r under the old offset sits at r + shift under the new one; rows
  // pushed outside the window get an invalid index.
  const int shift = m_offset - offset;
  for (const QModelIndex& index : from) {
    const int row = index.row() + shift;
    to.append(row >= 0 && row < m_rows ? createIndex(row, index.column()) : QModelIndex());
  }
  m_offset = offset;
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  m_announcing = false;
}

void ResultSetModel::resetRows() {
  m_announcing = true;
  beginResetModel();
  m_total = shownRows();
  m_rows = std::min(m_total, RowWindow());
  // Keeps the old offset where the new total still allows it.
  m_offset = std::clamp(m_offset, 0, std::max(m_total - m_rows, 0));
  endResetModel();
  m_announcing = false;
  emit totalRowsChanged();
  emit currentRowChanged(m_current);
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
  const int row = resultRow(index.row());
  // A row not at hand shows nothing, except FieldIndexRole, which needs no value.
  if (!isFetched(row) && role != FieldIndexRole) return {};
  try {
    switch (role) {
      case Qt::DisplayRole:
        if (ShowsTextBeginning(m_resultSet->FieldInfo(field).kind))
          return QString::fromStdString(TextBeginning(m_resultSet->AsStringAt(row, field)));
        return QString::fromStdString(m_resultSet->DisplayTextAt(row, field));
      case Qt::EditRole:
        // Only the current row shows the edit buffer; other rows show their fetched values.
        if (row == m_current) return QString::fromStdString(m_resultSet->EditTextAt(field));
        return QString::fromStdString(m_resultSet->DisplayTextAt(row, field));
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
    // Rows other than the current one get an empty string, not a null value.
    if (resultRow(section) != m_current || !m_resultSet) return QString();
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
  // Unfetched rows and out-of-range fields stay selectable but never editable.
  if (!m_resultSet || field < 0 || field >= m_resultSet->FieldCount() || !isFetched(resultRow(index.row())))
    return flags;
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
    // The error is handed on as an exception_ptr rather than thrown through Qt's call.
    emit errorRaised(std::current_exception());
  }
}

void ResultSetModel::setCurrentRow(int row) {
  // Result rows are 0-based here; MoveTo takes 1-based numbers.
  if (m_resultSet) m_resultSet->MoveTo(row + 1);
}

int ResultSetModel::InitialColumnWidth(int displayChars, int zeroWidth, int titleWidth) noexcept {
  // E.g. 10 characters, "0" 7 pixels wide and a title of 50 pixels: max(74, 54) = 74.
  return std::max(displayChars * zeroWidth + 4, titleWidth + 4);
}

void ResultSetModel::resume() {
  // Only the outermost resume, with something missed, updates the views. After two pauses, one
  // resume only brings m_paused to 1.
  if (m_paused == 0 || --m_paused > 0 || !m_missed) return;
  m_missed = false;
  reconcileRows();
  // Emitted even when reconcileRows found the total unchanged, since views may have missed an
  // earlier change.
  emit totalRowsChanged();
  if (m_rows > 0 && m_columns > 0) {
    // Which rows were fetched while paused is not recorded, so every shown cell is repainted.
    emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
  }
  emit currentRowChanged(m_current);
}

void ResultSetModel::ResultSetAboutToReset() {
  // The reset begins here and ends in ResultSetReset; the result set may not be read between the
  // two, so takeColumns runs only at the end.
  m_announcing = true;
  beginResetModel();
}

void ResultSetModel::ResultSetReset() {
  takeColumns();
  endResetModel();
  m_announcing = false;
  emit totalRowsChanged();
  emit currentRowChanged(m_current);
}

// Rows the model already shows (the count being known) change from empty
// to their values; rows past them are new.
void ResultSetModel::RowsFetched(int first, int count) {
  if (m_paused) {
    m_missed = true;
    return;
  }
  // Clips the fetched result rows to the window. E.g. offset 100, 50 rows, fetched 120..219: model
  // rows 20..49 are repainted.
  const int shownFirst = std::max(first - m_offset, 0);
  const int shownEnd = std::min(first + count - m_offset, m_rows);
  if (shownFirst < shownEnd && m_columns > 0)
    emit dataChanged(index(shownFirst, 0), index(shownEnd - 1, m_columns - 1));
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
  // Kept current even while paused, so currentRow() stays true.
  m_current = current - 1;
  if (m_paused) {
    m_missed = true;
    return;
  }
  for (int row : {modelRow(previous - 1), modelRow(current - 1)})
    if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
  emit currentRowChanged(m_current);
}

void ResultSetModel::RowInserted(int row) {
  // At or past the window size, an insert would add a row beyond the window or shift the rows it
  // shows, so the model resets instead.
  if (m_total >= RowWindow()) {
    if (m_current >= row) ++m_current;
    resetRows();
    return;
  }
  m_announcing = true;
  // Below the window size the offset is 0, so the result row is also the model row.
  beginInsertRows(QModelIndex(), row, row);
  ++m_rows;
  ++m_total;
  if (m_current >= row) ++m_current;
  endInsertRows();
  m_announcing = false;
  reconcileRows();
}

void ResultSetModel::RowRemoved(int row) {
  // Inside a windowed model every later shown row changes, so a reset is simpler than a removal.
  if (windowed()) {
    if (m_current > row) --m_current;
    else if (m_current == row) m_current = -1;
    resetRows();
    return;
  }
  m_announcing = true;
  beginRemoveRows(QModelIndex(), row, row);
  --m_rows;
  --m_total;
  if (m_current > row) --m_current;
  else if (m_current == row) m_current = -1;
  endRemoveRows();
  m_announcing = false;
  reconcileRows();
}

void ResultSetModel::RowChanged(int row) {
  // Rows outside the window have nothing to repaint.
  row = modelRow(row);
  if (row < 0 || m_columns == 0) return;
  emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

void ResultSetModel::StateChanged() {
  if (const int row = modelRow(m_current); row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
}

// A column shows the field of the same index, so the field index serves as the column.
void ResultSetModel::FieldNeedsValue(int field) { emit fieldNeedsValue(field); }

void ResultSetModel::ResultSetDestroyed() {
  beginResetModel();
  // Null from here on, so every method returns empty and nothing reaches the destroyed result set.
  m_resultSet = nullptr;
  takeColumns();
  endResetModel();
}

}  // namespace grid
