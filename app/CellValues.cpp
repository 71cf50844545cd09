// The whole value of a grid cell, where the cell shows a descriptor
// ("(WIDEMEMO)", "(BLOB)") or a cut text: the value pane beside the grid
// (shown or hidden from the menu "工具"), the tooltip of a descriptor cell,
// and Ctrl+C, which copies the current cell's plain text (AsString) rather
// than what the cell draws.
//
// Nothing here changes the result set or raises into Qt: a value that
// cannot be read leaves the pane empty and the clipboard as it was.
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QToolTip>

#include "app/MainWindow.h"
#include "app/ValuePane.h"
#include "grid/ResultSetModel.h"

namespace app {
namespace {

// How much of a long text a tooltip shows.
constexpr int kToolTipChars = 300;

}  // namespace

void TForm1::setUpCellValues() {
  connect(DataSource1, &grid::ResultSetModel::currentRowChanged, this, &TForm1::updateValuePane);
  connect(DataSource1, &QAbstractItemModel::modelReset, this, &TForm1::updateValuePane);
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TForm1::updateValuePane);
  connect(ShowValuePane, &QAction::toggled, this, [this](bool on) {
    ValuePane1->setVisible(on);
    updateValuePane();
  });

  // Before the view's own Ctrl+C, which would copy the descriptor.
  DBGrid1->installEventFilter(this);
  DBGrid1->viewport()->installEventFilter(this);
}

bool TForm1::currentCell(int& row, int& field) const {
  const QModelIndex index = DBGrid1->currentIndex();
  if (!index.isValid() || DBGrid1->model() != DataSource1 || !m_resultSet.Active()) return false;
  row = DBGrid1->resultRowOf(index);
  field = DataSource1->fieldIndex(index.column());
  return field >= 0;
}

void TForm1::updateValuePane() {
  if (!ValuePane1->isVisible()) return;
  int row = 0;
  int field = 0;
  try {
    if (currentCell(row, field)) {
      ValuePane1->showValue(m_resultSet.ShownValueAt(row, field), QString::fromStdString(m_resultSet.AsStringAt(row, field)));
      return;
    }
  } catch (...) {
    // A row that cannot be read shows nothing.
  }
  ValuePane1->clear();
}

void TForm1::copyCurrentCell() {
  int row = 0;
  int field = 0;
  try {
    if (currentCell(row, field))
      QApplication::clipboard()->setText(QString::fromStdString(m_resultSet.AsStringAt(row, field)));
  } catch (...) {
    // Nothing to copy.
  }
}

QString TForm1::descriptorToolTip(const QModelIndex& index) const {
  const int field = DataSource1->fieldIndex(index.column());
  if (field < 0 || !m_resultSet.Active()) return {};
  const grid::ColumnKind kind = m_resultSet.FieldInfo(field).kind;
  if (!grid::IsLongDataKind(kind) && !grid::IsByteKind(kind)) return {};
  const int row = DBGrid1->resultRowOf(index);
  const grid::FieldValue value = m_resultSet.ShownValueAt(row, field);
  if (grid::IsNull(value)) return {};
  if (const auto* bytes = std::get_if<grid::Bytes>(&value)) {
    const QString picture = ValuePane::PictureFormat(*bytes);
    return QStringLiteral("%1 字节").arg(bytes->size()) +
           (picture.isEmpty() ? QString() : QStringLiteral("，") + picture + QStringLiteral(" 图片"));
  }
  const QString text = QString::fromStdString(m_resultSet.AsStringAt(row, field));
  return text.size() > kToolTipChars ? text.left(kToolTipChars) + QStringLiteral("…") : text;
}

bool TForm1::gridKeyEvent(QEvent* event) {
  if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
    return false;
  copyCurrentCell();
  return true;
}

bool TForm1::gridViewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = DBGrid1->indexAt(help->pos());
  QString tip;
  try {
    if (index.isValid() && DBGrid1->model() == DataSource1) tip = descriptorToolTip(index);
  } catch (...) {
    tip.clear();
  }
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), tip, DBGrid1->viewport(), DBGrid1->visualRect(index));
  }
  return true;
}

}  // namespace app
