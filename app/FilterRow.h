// FilterRow1: a line of filter fields above the grid, one per grid column,
// each as wide as its column and moving with it when columns are resized or
// the grid scrolls sideways. Shown by "工具" → "显示过滤行" (Ctrl+Shift+F).
//
// Typing does not filter at once: filtersEdited comes after a pause of
// PauseMs() in the typing (and at once on Enter), so that a filter is
// applied once per word rather than once per key. What a text means is the
// view's business (grid/ViewStatement.h); the row only holds the texts.
//
// The fields follow the grid's model: a model with another number of
// columns gets new, empty fields.
#pragma once

#include <vector>

#include <QString>
#include <QWidget>

class QLineEdit;
class QTableView;
class QTimer;

namespace app {

class FilterRow : public QWidget {
  Q_OBJECT

public:
  // The pause after the last key before the texts apply.
  static constexpr int kPauseMs = 400;

  FilterRow(QTableView* grid, QWidget* parent = nullptr);

  int fieldCount() const noexcept { return static_cast<int>(m_fields.size()); }
  // The field of grid column `column`, or null.
  QLineEdit* field(int column) const;
  QString text(int column) const;
  // Empties every field; filtersEdited does not come.
  void clearFields();
  // Tests set 0: the texts apply at the next event-loop turn.
  void setPauseMs(int ms);
  int pauseMs() const noexcept;

  QSize sizeHint() const override;

signals:
  // The texts changed and the typing paused.
  void filtersEdited();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // One field per column of the grid's model.
  void followColumns();
  // Places the strip over the header's viewport and each field over its
  // column.
  void place();

  QTableView* m_grid;
  QWidget* m_strip;  // as wide as the header's viewport: fields out of it are cut off
  std::vector<QLineEdit*> m_fields;
  QTimer* m_pause;
};

}  // namespace app
