// The schema pane: the tab "结构" beside the field list, showing the
// structure of the table or view last clicked in the table list
// (dbaccess/TableStructure.h): a title line with its kind, then a tree with
// one branch each for its columns (declared type, primary-key position,
// NOT NULL, default, collation, generated or hidden), its indexes (unique,
// partial, columns), its foreign keys and its triggers; under the tree the
// CREATE statement as stored, in a read-only box whose text can be
// selected and copied.
//
// The pane only shows what it is given; TForm1 reads the structure when the
// tab is shown and when a table is clicked while it is shown.
#pragma once

#include <QString>
#include <QWidget>

namespace dbaccess {
struct StructureColumn;
struct StructureForeignKey;
struct StructureIndex;
struct TableStructure;
}  // namespace dbaccess

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace app {

class SchemaPane : public QWidget {
  Q_OBJECT

public:
  explicit SchemaPane(QWidget* parent = nullptr);

  void showStructure(const dbaccess::TableStructure& structure);
  // The structure could not be read: the title says why, the rest is empty.
  void showError(const QString& message);
  void clear();

  // The lines the tree shows for each part of a structure.
  static QString columnLine(const dbaccess::StructureColumn& column);
  static QString indexLine(const dbaccess::StructureIndex& index);
  static QString foreignKeyLine(const dbaccess::StructureForeignKey& key);

  QLabel* Title = nullptr;
  QTreeWidget* Tree = nullptr;  // branches "列", "索引", "外键", "触发器"
  QPlainTextEdit* CreateText = nullptr;
};

}  // namespace app
