// DBGrid1 and the result set: the grid shows DataSource1, the table model
// of the result set; its column widths, alignment and row indicator; the
// posting of the grid's row before a command that needs browsing; and the
// opening of a statement as the result set, shared by the table click, the
// record search and the SQL editor. DataGrid keeps the grid's current row
// and the result set's current row together and does the editing.
//
// What must hold: no error of the result set escapes into Qt: a failed
// fetch while the grid scrolls goes to the default error display.
#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include "app/MainWindow.h"
#include "dbaccess/SqlCommand.h"
#include "dbaccess/WorkControl.h"
#include "grid/ResultSetModel.h"

namespace app {
namespace {

// A text column declared without a length is 32,767 characters wide, and
// one declared VARCHAR(4000) is not much better: no column starts wider than
// this many characters (its title still fits; the user can widen it).
constexpr int kMaxInitialColumnChars = 40;

}  // namespace

void TForm1::setUpGrid() {
  DataSource1 = new grid::ResultSetModel(m_resultSet, this);
  DataSource1->setObjectName(QStringLiteral("DataSource1"));

  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setWordWrap(false);
  DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  DBGrid1->horizontalHeader()->setHighlightSections(false);

  // The row indicator column at the left edge: as wide as the indicator,
  // whichever row it stands on. Rows are one line of the grid's font high.
  const QFontMetrics metrics = DBGrid1->fontMetrics();
  QHeaderView* rows = DBGrid1->verticalHeader();
  rows->setFixedWidth(metrics.horizontalAdvance(grid::ResultSetModel::kCurrentRowIndicator) + 8);
  rows->setDefaultAlignment(Qt::AlignCenter);
  rows->setHighlightSections(false);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(metrics.height() + 2);
  rows->setDefaultSectionSize(metrics.height() + 4);

  // Ctrl+End in the grid is "转到最后一行".
  DBGrid1->setLastRowCommand([this] { N3Click(); });
  // A move to a row not fetched yet fetches up to it first (RowFetching.cpp).
  DBGrid1->setMoveToRowCommand([this](int row) { moveToGridRow(row); });
  // Rows the grid scrolls to, or that a larger grid shows, are fetched.
  connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TForm1::scheduleFetchShownRows);
  connect(DBGrid1->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TForm1::scheduleFetchShownRows);
  connect(DBGrid1, &DataGrid::shownRowsMoved, this, &TForm1::scheduleFetchShownRows);
  // Fetching more rows failed while the grid scrolled. The box waits until
  // the view has finished what it was doing.
  // The count in the status panel follows the rows the user adds and
  // deletes (and the rows a read finds), without counting anew.
  const auto followCount = [this] {
    if (!statusText().startsWith(u'共')) return;
    const std::int64_t known = m_resultSet.KnownRecordCount();
    if (known >= 0) setStatusText(QStringLiteral("共") + QString::number(known));
  };
  connect(DataSource1, &QAbstractItemModel::rowsInserted, this, followCount);
  connect(DataSource1, &QAbstractItemModel::rowsRemoved, this, followCount);
  connect(DataSource1, &grid::ResultSetModel::totalRowsChanged, this, followCount);
  connect(DataSource1, &grid::ResultSetModel::errorRaised, this, [this](std::exception_ptr error) {
    QMetaObject::invokeMethod(
        this, [this, error] { handleError(ErrorStyle::DefaultDisplay, error); }, Qt::QueuedConnection);
  });

  bindGrid();
}

void TForm1::bindGrid() {
  if (DBGrid1->model() == DataSource1) return;
  DBGrid1->setModel(DataSource1);
  // A new statement or a refresh brings its columns; connected after the
  // grid's own headers, which lay out their sections anew first.
  connect(DataSource1, &QAbstractItemModel::modelReset, this, &TForm1::setColumnWidths,
          Qt::UniqueConnection);
  setColumnWidths();
}

void TForm1::setColumnWidths() {
  const int zeroWidth = DBGrid1->fontMetrics().horizontalAdvance(u'0');
  const QFontMetrics titles = DBGrid1->horizontalHeader()->fontMetrics();
  for (int column = 0; column < DataSource1->columnCount(); ++column) {
    const int chars = DataSource1->headerData(column, Qt::Horizontal, grid::ResultSetModel::DisplayWidthRole).toInt();
    const QString title = DataSource1->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    DBGrid1->setColumnWidth(column, grid::ResultSetModel::InitialColumnWidth(
                                        std::clamp(chars, 0, kMaxInitialColumnChars), zeroWidth,
                                        titles.horizontalAdvance(title)));
  }
}

void TForm1::postGridRow() {
  DBGrid1->commitEditor();
  m_resultSet.CheckBrowseMode();
}

void TForm1::openResult() {
  m_connection.Open();
  m_resultSet.Open();
  showRecordCount();
}

// Counting a large table can be cancelled: the panel then shows no count
// rather than a wrong one.
void TForm1::showRecordCount() {
  try {
    setStatusText(QStringLiteral("共") + QString::number(m_resultSet.RecordCount()));
  } catch (const dbaccess::WorkCancelled&) {
    setStatusText(QString());
  }
}

void TForm1::openCheckedResult(const std::string& sql, const std::vector<dbaccess::ParamValue>& values,
                               const std::vector<dbaccess::ParamType>& types) {
  {
    // Setting the result set's statement closes it and empties the grid; a
    // statement the engine rejects (a table that is gone, a bad name) must
    // fail before that. Preparing runs nothing.
    dbaccess::SqlCommand check(m_connection);
    check.SetText(sql);
    check.Params().Assign(values, types);
    check.Prepare();
  }
  m_resultSet.SetSQL(sql);
  m_resultSet.Params().Assign(values, types);
  openResult();
}

}  // namespace app
