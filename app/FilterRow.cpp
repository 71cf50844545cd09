/*
 * Lays one line edit over each section of the grid's horizontal header and keeps them aligned. The
 * header's resize, move, geometry and count signals, and the horizontal scroll bar, all lead to
 * place() or followColumns(). The edits are children of m_strip, so edits scrolled beyond the
 * header's viewport are clipped. A single-shot timer turns bursts of edits into one filtersEdited.
 */
#include "app/FilterRow.h"

#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace app {

FilterRow::FilterRow(QTableView* grid, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_strip(new QWidget(this)), m_pause(new QTimer(this)) {
  // Starting a running single-shot timer restarts it, so each key pushes filtersEdited back to
  // kPauseMs after the last key.
  m_pause->setSingleShot(true);
  m_pause->setInterval(kPauseMs);
  connect(m_pause, &QTimer::timeout, this, &FilterRow::filtersEdited);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  QHeaderView* header = grid->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, &FilterRow::place);
  connect(header, &QHeaderView::sectionMoved, this, &FilterRow::place);
  connect(header, &QHeaderView::geometriesChanged, this, &FilterRow::place);
  connect(header, &QHeaderView::sectionCountChanged, this, &FilterRow::followColumns);
  connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterRow::place);
}

QLineEdit* FilterRow::field(int column) const {
  // Any column outside 0..fieldCount()-1, such as -1, gives null rather than indexing past the
  // vector.
  return column >= 0 && column < fieldCount() ? m_fields[static_cast<std::size_t>(column)] : nullptr;
}

QString FilterRow::text(int column) const {
  const QLineEdit* f = field(column);
  return f ? f->text() : QString();
}

void FilterRow::clearFields() {
  // The timer is stopped so that an edit still pending does not emit after the texts are gone.
  // clear() does not raise textEdited, so the timer is not started again.
  m_pause->stop();
  for (QLineEdit* f : m_fields) f->clear();
}

void FilterRow::setPauseMs(int ms) { m_pause->setInterval(ms); }

int FilterRow::pauseMs() const noexcept { return m_pause->interval(); }

QSize FilterRow::sizeHint() const { return QSize(QWidget::sizeHint().width(), QLineEdit().sizeHint().height()); }

// A model's reset empties the header before it fills it again: the fields
// (and their texts) stay through a header without sections, and only the
// fields past the new count go.
void FilterRow::followColumns() {
  const int columns = m_grid->horizontalHeader()->count();
  if (columns == 0 || columns == fieldCount()) {
    place();
    return;
  }
  // With 3 fields and a header going to 5 sections, nothing is deleted here. Filter3 and Filter4
  // are appended, and the first three keep their texts.
  while (fieldCount() > columns) {
    delete m_fields.back();
    m_fields.pop_back();
  }
  for (int c = fieldCount(); c < columns; ++c) {
    auto* f = new QLineEdit(m_strip);
    f->setObjectName(QStringLiteral("Filter%1").arg(c));
    f->setPlaceholderText(QStringLiteral("过滤"));
    f->setClearButtonEnabled(true);
    connect(f, &QLineEdit::textEdited, m_pause, qOverload<>(&QTimer::start));
    connect(f, &QLineEdit::returnPressed, this, [this] {
      // Enter emits only while an edit is still waiting on the timer. Pressing it again without
      // typing emits nothing.
      if (!m_pause->isActive()) return;
      m_pause->stop();
      emit filtersEdited();
    });
    f->show();
    m_fields.push_back(f);
  }
  place();
}

void FilterRow::place() {
  QHeaderView* header = m_grid->horizontalHeader();
  QWidget* view = header->viewport();
  // The strip starts at the header viewport's left edge in this widget's coordinates. Its width is
  // clamped so it never passes this widget's right edge. For example, viewport x=30 and width 500
  // in a widget 400 wide gives a strip from 30 that is 370 wide.
  const QPoint left = mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
  m_strip->setGeometry(left.x(), 0, std::max(0, std::min(view->width(), width() - left.x())), height());
  for (int c = 0; c < fieldCount(); ++c) {
    QLineEdit* f = m_fields[static_cast<std::size_t>(c)];
    // Fields of hidden sections are hidden, and so are fields past the header's count, which stay
    // while the header is empty.
    f->setVisible(c < header->count() && !header->isSectionHidden(c));
    // sectionViewportPosition is relative to the viewport, which is the strip's origin, so a
    // scrolled-off column gets a negative x and is cut off.
    f->setGeometry(header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
  }
}

void FilterRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void FilterRow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The constructor builds no fields. If the grid already had columns before this row existed, no
  // sectionCountChanged arrives, so the fields are first made here.
  followColumns();
  place();
}

}  // namespace app
