#include "app/DataGrid.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "grid/FieldText.h"
#include "grid/ResultSetModel.h"

namespace app {
namespace {

// Counts the grid's own work, during which focus changes are its own.
class BusyScope {
public:
  explicit BusyScope(int& count) noexcept : m_count(count) { ++m_count; }
  ~BusyScope() { --m_count; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  int& m_count;
};

Qt::KeyboardModifiers ModifiersOf(const QKeyEvent* event) noexcept {
  return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// A key that types a character (no Ctrl, Alt or Meta with it).
bool TypesCharacter(const QKeyEvent* event) {
  if (ModifiersOf(event) & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  return !text.isEmpty() && text.at(0).isPrint();
}

// An untouched new row at the end: Down leaves it there, Up drops it.
bool UntouchedNewRowAtEnd(const grid::ResultSet& rs) {
  return rs.State() == grid::DataSetState::dsInsert && !rs.Modified() && rs.AllFetched() &&
         rs.RecNo() == rs.KnownRecordCount();
}

// The property of an editor whose text has been set once.
constexpr const char* kFilledProperty = "mbFilled";

}  // namespace

// Creates the cell editor (a line edit limited to a text field's size),
// fills it once with the field's editor text, selected, and hands the
// editor's keys to the grid. It never writes into the model: the grid
// writes through the result set.
class DataGrid::CellDelegate final : public QStyledItemDelegate {
public:
  explicit CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (const grid::ResultSet* rs = m_grid->resultSet()) {
      const grid::ColumnInfo& c = rs->FieldInfo(m_grid->m_model->fieldIndex(index.column()));
      const bool text = c.kind == grid::ColumnKind::dtAnsiString || c.kind == grid::ColumnKind::dtWideString;
      if (text && !c.fixedLength && c.size > 0) editor->setMaxLength(c.size);
      // A long text starts whole: the editor's own limit (32767) would cut it.
      if (c.kind == grid::ColumnKind::dtWideMemo) editor->setMaxLength(std::numeric_limits<int>::max());
    }
    DataGrid* grid = m_grid;
    connect(editor, &QLineEdit::textEdited, grid, [grid] { grid->editorTextEdited(); });
    m_grid->editorOpened(editor, index);
    return editor;
  }

  // Later changes of the row (the user's own values written into it) do
  // not overwrite what is being typed.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || line->property(kFilledProperty).toBool()) return;
    line->setText(index.data(Qt::EditRole).toString());
    line->selectAll();
    line->setProperty(kFilledProperty, true);
  }

  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!qobject_cast<QLineEdit*>(watched)) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      // Esc and Enter belong to the editor, not to a shortcut of the window.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return true;
      }
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_grid->refusesCharacter(key)) return true;
    return m_grid->gridKey(key, true);
  }

private:
  DataGrid* m_grid;
};

DataGrid::DataGrid(Dialogs& dialogs, QWidget* parent) : QTableView(parent), m_dialogs(dialogs) {
  setItemDelegate(new CellDelegate(this));
  // Typing opens the editor (typeCharacter decides which keys may);
  // nothing else opens it on its own.
  setEditTriggers(QAbstractItemView::AnyKeyPressed);
  setTabKeyNavigation(true);
  // Clicking a title or the row indicator does nothing.
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setSectionsClickable(false);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const auto inside = [this](const QWidget* w) { return w == this || isAncestorOf(w); };
    // Only a move to another control of the same window: a message box or
    // another application taking the focus leaves the grid as it is.
    if (old && now && inside(old) && !inside(now) && now->window() == window()) focusLeft();
  });
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel* model) {
  if (m_model) disconnect(m_model, nullptr, this, nullptr);
  closeCellEditor();
  QTableView::setModel(model);
  m_model = qobject_cast<grid::ResultSetModel*>(model);
  if (!m_model) return;
  connect(m_model, &grid::ResultSetModel::currentRowChanged, this, &DataGrid::followCurrentRow);
  // A post stopped at a field that needs a value: the cursor goes there.
  connect(m_model, &grid::ResultSetModel::fieldNeedsValue, this, [this](int column) {
    if (m_model->currentRow() >= 0) setCurrentIndex(cellIndex(m_model->currentRow(), column));
  });
  connect(m_model, &grid::ResultSetModel::totalRowsChanged, this, [this] {
    if (windowed()) spanScrollBar();
    else updateGeometries();
  });
}

grid::ResultSet* DataGrid::resultSet() const noexcept {
  return m_model && model() == m_model ? m_model->resultSet() : nullptr;
}

bool DataGrid::editing() const noexcept {
  const grid::ResultSet* rs = resultSet();
  return rs && rs->Active();
}

int DataGrid::currentRowOf() const noexcept { return m_model ? m_model->currentRow() : -1; }

int DataGrid::currentColumn() const noexcept {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.column() : 0;
}

void DataGrid::followCurrentRow(int row) {
  QItemSelectionModel* selection = selectionModel();
  if (!selection || model() != m_model) return;
  if (row < 0) {
    selection->clearCurrentIndex();
    return;
  }
  setCurrentIndex(cellIndex(row, currentColumn()));
}

// --- a windowed model ---

bool DataGrid::windowed() const noexcept { return m_model && model() == m_model && m_model->windowed(); }

int DataGrid::pageRows() const {
  return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

int DataGrid::resultRowOf(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  return m_model && model() == m_model ? m_model->resultRow(index.row()) : index.row();
}

int DataGrid::firstShownRow() const {
  const int row = rowAt(0);
  return row < 0 ? -1 : resultRowOf(model()->index(row, 0));
}

int DataGrid::lastShownRow() const {
  const int row = rowAt(viewport()->height() - 1);
  return row < 0 ? -1 : resultRowOf(model()->index(row, 0));
}

QModelIndex DataGrid::cellIndex(int row, int column) {
  if (!m_model || model() != m_model || row < 0) return {};
  if (windowed() && !m_spanning) spanScrollBar();
  if (windowed() && (row < m_top || row >= m_top + pageRows()))
    setTop(row < m_top ? row : row - pageRows() + 1);
  const int at = m_model->modelRow(row);
  return at < 0 ? QModelIndex() : m_model->index(at, column);
}

void DataGrid::setTop(int top) {
  if (!m_spanning) spanScrollBar();
  QScrollBar* bar = verticalScrollBar();
  m_top = std::clamp(top, 0, std::max(m_model->totalRows() - pageRows(), 0));
  {
    const QSignalBlocker block(bar);
    bar->setValue(m_top);
  }
  placeRows();
}

void DataGrid::spanScrollBar() {
  if (!windowed()) return;
  QScrollBar* bar = verticalScrollBar();
  const int page = pageRows();
  // Becoming windowed, the grid keeps the top row the view showed.
  if (!m_spanning) m_top = bar->value();
  m_spanning = true;
  {
    const QSignalBlocker block(bar);
    bar->setRange(0, std::max(m_model->totalRows() - page, 0));
    bar->setPageStep(page);
    bar->setSingleStep(1);
    m_top = std::clamp(m_top, 0, bar->maximum());
    bar->setValue(m_top);
  }
  placeRows();
}

// The window holds the rows from the top on; the view's rows are placed so
// that the top row is the first shown.
void DataGrid::placeRows() {
  if (!windowed()) return;
  const int last = m_model->totalRows() - 1;
  m_model->showRows(m_top, std::min(m_top + pageRows(), last));
  const int at = m_model->modelRow(m_top);
  // At the end the last row stands at the bottom edge, as the view puts it.
  if (m_top >= std::max(last + 1 - pageRows(), 0) && m_model->modelRow(last) >= 0)
    verticalHeader()->setOffsetToLastSection();
  else if (at >= 0)
    verticalHeader()->setOffsetToSectionPosition(at);
  viewport()->update();
  emit shownRowsMoved();
}

// The view lays its scroll bar out over the model's rows; a windowed
// model's grid spans all the rows instead, its top row kept.
void DataGrid::updateGeometries() {
  if (!windowed()) {
    m_spanning = false;
    QTableView::updateGeometries();
    return;
  }
  {
    const QSignalBlocker block(verticalScrollBar());
    QTableView::updateGeometries();
  }
  spanScrollBar();
}

void DataGrid::scrollContentsBy(int dx, int dy) {
  if (!windowed()) {
    QTableView::scrollContentsBy(dx, dy);
    return;
  }
  if (dx != 0) QTableView::scrollContentsBy(dx, 0);
  if (dy != 0) {
    m_top = verticalScrollBar()->value();
    placeRows();
  }
}

// The view scrolls to the column as ever; a windowed model's grid scrolls
// to the row itself, in result rows.
void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!windowed() || !index.isValid() || index.model() != m_model) {
    QTableView::scrollTo(index, hint);
    return;
  }
  {
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar);
    QTableView::scrollTo(index, hint);
    bar->setValue(m_top);
  }
  const int row = m_model->resultRow(index.row());
  const int page = pageRows();
  int top = m_top;
  switch (hint) {
    case PositionAtTop: top = row; break;
    case PositionAtBottom: top = row - page + 1; break;
    case PositionAtCenter: top = row - page / 2; break;
    default:
      if (row < top) top = row;
      else if (row >= top + page) top = row - page + 1;
  }
  setTop(top);
}

// --- errors ---

bool DataGrid::run(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (...) {
    showError(std::current_exception());
    return false;
  }
}

void DataGrid::showError(std::exception_ptr error) { ShowDefaultError(m_dialogs, window(), error); }

// --- the cell editor ---

void DataGrid::editorOpened(QLineEdit* editor, const QModelIndex& index) {
  m_editor = editor;
  m_editorIndex = index;
}

QLineEdit* DataGrid::openCellEditor() const noexcept {
  return state() == QAbstractItemView::EditingState && m_editorIndex.isValid() ? m_editor.data() : nullptr;
}

// The user typed in the editor: the row enters editing.
void DataGrid::editorTextEdited() {
  grid::ResultSet* rs = resultSet();
  if (!rs || !rs->Active() || rs->State() != grid::DataSetState::dsBrowse) return;
  run([rs] { rs->Edit(); });
}

bool DataGrid::refusesCharacter(const QKeyEvent* event) const {
  const grid::ResultSet* rs = resultSet();
  if (!rs || !rs->Active() || !m_editorIndex.isValid() || !TypesCharacter(event)) return false;
  const grid::ColumnKind kind = rs->FieldInfo(m_model->fieldIndex(m_editorIndex.column())).kind;
  return !grid::KindAcceptsChar(kind, event->text().toUcs4().value(0), rs->Formats());
}

void DataGrid::writeEditorText() {
  QLineEdit* editor = openCellEditor();
  grid::ResultSet* rs = resultSet();
  if (!editor || !rs || !editor->isModified()) return;
  const int field = m_model->fieldIndex(m_editorIndex.column());
  if (rs->State() == grid::DataSetState::dsBrowse) rs->Edit();
  rs->SetFieldText(field, editor->text().toStdString());
  editor->setModified(false);
}

void DataGrid::commitEditor() {
  writeEditorText();
  closeCellEditor();
}

void DataGrid::closeCellEditor() noexcept {
  QLineEdit* editor = openCellEditor();
  m_editor.clear();
  m_editorIndex = QPersistentModelIndex();
  if (editor) closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The view closes an editor whose cell stops being current only after this.
void DataGrid::commitData(QWidget* editor) {
  if (editor == openCellEditor()) run([this] { writeEditorText(); });
}

void DataGrid::openEditor() {
  const QModelIndex index = currentIndex();
  if (editing() && index.isValid() && (model()->flags(index) & Qt::ItemIsEditable))
    edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

void DataGrid::typeCharacter(QKeyEvent* event) {
  const QModelIndex index = currentIndex();
  if (!editing() || !index.isValid() || !(model()->flags(index) & Qt::ItemIsEditable)) return;
  const grid::ResultSet* rs = resultSet();
  const grid::ColumnKind kind = rs->FieldInfo(m_model->fieldIndex(index.column())).kind;
  if (!grid::KindAcceptsChar(kind, event->text().toUcs4().value(0), rs->Formats())) return;
  // The editor opens and takes the key; its text changing starts the edit.
  edit(index, QAbstractItemView::AnyKeyPressed, event);
}

// --- keys ---

void DataGrid::keyPressEvent(QKeyEvent* event) {
  if (!m_model || model() != m_model) {
    QTableView::keyPressEvent(event);
    return;
  }
  if (gridKey(event, false)) return;
  if (TypesCharacter(event)) {
    // Taken, accepted or refused: no keyboard search.
    typeCharacter(event);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

bool DataGrid::gridKey(QKeyEvent* event, bool inEditor) {
  if (!m_model || model() != m_model) return false;
  const Qt::KeyboardModifiers mods = ModifiersOf(event);
  const bool plain = mods == Qt::NoModifier;
  const bool ctrl = mods == Qt::ControlModifier;
  const BusyScope busy(m_busy);
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!plain) return false;
      enterKey();
      break;
    case Qt::Key_Escape: escapeKey(); break;
    case Qt::Key_F2:
      if (inEditor || !plain) return false;
      openEditor();
      break;
    case Qt::Key_Insert:
      if (!plain) return false;
      insertRow();
      break;
    case Qt::Key_Delete:
      if (!ctrl) return false;
      deleteRow();
      break;
    case Qt::Key_Tab: tab(!(mods & Qt::ShiftModifier)); break;
    case Qt::Key_Backtab: tab(false); break;
    case Qt::Key_Up:
      if (ctrl) visibleRow(false);
      else if (plain) previousRow(currentColumn());
      else return false;
      break;
    case Qt::Key_Down:
      if (ctrl) visibleRow(true);
      else if (plain) nextRow(currentColumn());
      else return false;
      break;
    case Qt::Key_PageUp:
      if (ctrl) visibleRow(false);
      else if (plain) page(-1);
      else return false;
      break;
    case Qt::Key_PageDown:
      if (ctrl) visibleRow(true);
      else if (plain) page(1);
      else return false;
      break;
    case Qt::Key_Home:
    case Qt::Key_End: {
      const bool end = event->key() == Qt::Key_End;
      if (ctrl || (plain && !inEditor && model()->columnCount() == 1)) {
        end ? lastRow() : firstRow();
      } else if (plain && !inEditor) {
        toColumn(end ? model()->columnCount() - 1 : 0);
      } else {
        return false;
      }
      break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const bool right = event->key() == Qt::Key_Right;
      if (inEditor || !(plain || ctrl)) return false;
      if (ctrl) toColumn(right ? model()->columnCount() - 1 : 0);
      else toColumn(currentColumn() + (right ? 1 : -1));
      break;
    }
    default: return false;
  }
  event->accept();
  return true;
}

void DataGrid::enterKey() {
  if (openCellEditor()) run([this] { commitEditor(); });
  else openEditor();
}

void DataGrid::escapeKey() {
  if (QLineEdit* editor = openCellEditor()) {
    const bool typed = editor->isModified();
    closeCellEditor();
    if (typed) return;
  }
  grid::ResultSet* rs = resultSet();
  if (rs && rs->Active() && rs->State() != grid::DataSetState::dsBrowse) run([rs] { rs->Cancel(); });
}

void DataGrid::insertRow() {
  grid::ResultSet* rs = resultSet();
  if (!editing()) return;
  run([&] {
    commitEditor();
    rs->Insert();
  });
}

void DataGrid::deleteRow() {
  grid::ResultSet* rs = resultSet();
  if (!editing() || rs->RecNo() == 0) return;
  if (m_dialogs.messageBox(window(), QStringLiteral("Confirm"), QStringLiteral("Delete record?"), MsgIcon::Question,
                           MsgButtons::OkCancel) != MsgResult::Ok)
    return;
  closeCellEditor();
  run([rs] { rs->Delete(); });
}

void DataGrid::nextRow(int column) {
  grid::ResultSet* rs = resultSet();
  // Typed text makes a new row a touched one.
  if (!editing() || !run([this] { commitEditor(); })) return;
  const int next = currentRowOf() + 1;
  while (next >= m_model->totalRows() && m_model->canFetchMore({})) m_model->fetchMore({});
  if (next < m_model->totalRows()) {
    moveTo(next, column);
    return;
  }
  if (UntouchedNewRowAtEnd(*rs)) return;
  run([rs] { rs->Append(); });
  if (rs->RecNo() > 0) setCurrentIndex(cellIndex(m_model->currentRow(), column));
}

void DataGrid::previousRow(int column) {
  grid::ResultSet* rs = resultSet();
  if (!editing() || !run([this] { commitEditor(); })) return;
  if (UntouchedNewRowAtEnd(*rs)) {
    run([rs] { rs->Cancel(); });
    return;
  }
  if (currentRowOf() > 0) moveTo(currentRowOf() - 1, column);
}

void DataGrid::tab(bool forward) {
  if (!editing()) return;
  const int column = currentColumn();
  const int last = model()->columnCount() - 1;
  if (forward && column < last) moveTo(currentRowOf(), column + 1);
  else if (forward) nextRow(0);
  else if (column > 0) moveTo(currentRowOf(), column - 1);
  else if (currentRowOf() > 0) previousRow(last);
}

void DataGrid::page(int direction) {
  if (!editing() || currentRowOf() < 0) return;
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  const int rows = std::max(1, viewport()->height() / rowHeight);
  int target = currentRowOf() + direction * rows;
  while (target >= m_model->totalRows() && m_model->canFetchMore({})) m_model->fetchMore({});
  target = std::clamp(target, 0, m_model->totalRows() - 1);
  if (target != currentRowOf()) moveTo(target, currentColumn());
}

void DataGrid::firstRow() {
  grid::ResultSet* rs = resultSet();
  if (!editing()) return;
  run([&] {
    commitEditor();
    rs->First();
  });
}

void DataGrid::lastRow() {
  grid::ResultSet* rs = resultSet();
  if (!editing() || !run([this] { commitEditor(); })) return;
  if (m_lastRowCommand) m_lastRowCommand();
  else run([rs] { rs->Last(); });
}

void DataGrid::visibleRow(bool last) {
  if (!editing() || m_model->totalRows() == 0) return;
  int row = last ? lastShownRow() : firstShownRow();
  if (row < 0) row = last ? m_model->totalRows() - 1 : 0;
  moveTo(row, currentColumn());
}

void DataGrid::toColumn(int column) {
  if (!editing() || currentRowOf() < 0) return;
  moveTo(currentRowOf(), std::clamp(column, 0, model()->columnCount() - 1));
}

// --- moves ---

bool DataGrid::moveTo(int row, int column) {
  const BusyScope busy(m_busy);
  if (!run([this] { commitEditor(); })) return false;
  if (row != m_model->currentRow() && !run([&] { makeCurrent(row); })) return false;
  const int at = m_model->currentRow();
  if (at >= 0) setCurrentIndex(cellIndex(at, std::clamp(column, 0, std::max(0, m_model->columnCount() - 1))));
  return true;
}

void DataGrid::makeCurrent(int row) {
  if (m_moveToRowCommand) m_moveToRowCommand(row);
  else m_model->setCurrentRow(row);
}

void DataGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex target = indexAt(event->position().toPoint());
  const int row = resultRowOf(target);
  if (editing() && target.isValid() && (openCellEditor() || row != m_model->currentRow())) {
    // A failed post keeps the row; a dropped new row moved the rows below
    // it up, so the point no longer shows the row that was clicked.
    if (!moveTo(row, target.column()) || m_model->currentRow() != row) {
      event->accept();
      return;
    }
  }
  QTableView::mousePressEvent(event);
}

// Moves of the current cell that did not come through the grid's own keys
// and clicks still go through the result set; when it refuses (a failed
// post), the grid goes back to the row that stayed current. A move while
// the model announces a change is the view's own following of that change:
// the result set sets the current row itself once the change is done.
void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!m_model || model() != m_model || m_model->announcing() || !current.isValid()) return;
  const int row = resultRowOf(current);
  if (row == m_model->currentRow()) return;
  const bool moved = run([&] { makeCurrent(row); });
  const int at = m_model->currentRow();
  if (moved && at == row) return;
  if (at >= 0 && resultRowOf(currentIndex()) != at)
    setCurrentIndex(cellIndex(at, previous.isValid() ? previous.column() : 0));
}

void DataGrid::focusLeft() {
  if (m_busy || !editing()) return;
  const BusyScope busy(m_busy);
  if (QLineEdit* editor = openCellEditor()) {
    if (editor->isModified()) {
      run([this] { commitEditor(); });
      return;
    }
    closeCellEditor();
  }
  grid::ResultSet* rs = resultSet();
  if (rs->State() == grid::DataSetState::dsInsert && !rs->Modified()) run([rs] { rs->Cancel(); });
}

}  // namespace app
