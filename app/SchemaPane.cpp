/*
 * Builds the schema pane's widgets and fills them from a dbaccess::TableStructure. The constructor
 * puts the title label above a vertical splitter holding the tree and the read-only CREATE box.
 * showStructure empties all three, sets the title, turns each column, index, foreign key and
 * trigger into one text line through the static line builders, and adds one expanded branch per
 * part. showError and clear reset the same three widgets, so whichever is called last decides what
 * the pane shows.
 */
#include "app/SchemaPane.h"

#include <string>
#include <vector>

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dbaccess/TableStructure.h"

namespace app {
namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Joins the names with ", ", so {"a", "b"} gives "a, b"; an empty list gives an empty string.
QString listed(const std::vector<std::string>& names) {
  QStringList out;
  for (const std::string& n : names) out << text(n);
  return out.join(QStringLiteral(", "));
}

// name, then the attributes in parentheses when there are any.
QString withAttributes(QString line, const QStringList& attributes) {
  // With no attributes the line comes back unchanged; "id INTEGER" with {"NOT NULL"} gives "id
  // INTEGER (NOT NULL)".
  if (!attributes.isEmpty()) line += QStringLiteral(" (") + attributes.join(QStringLiteral(", ")) + u')';
  return line;
}

QTreeWidgetItem* branch(QTreeWidget* tree, const QString& caption, const QStringList& lines) {
  // The caption carries the number of lines, such as "列 (3)"; a part with no lines still gets its
  // branch, as "触发器 (0)".
  auto* item = new QTreeWidgetItem(tree, {caption + QStringLiteral(" (") + QString::number(lines.size()) + u')'});
  for (const QString& line : lines) {
    auto* child = new QTreeWidgetItem(item, {line});
    // Lines keep their full length, so the tooltip shows the whole line when the pane is narrower
    // than it.
    child->setToolTip(0, line);
  }
  item->setExpanded(true);
  return item;
}

QString kindTitle(const dbaccess::TableStructure& s) {
  // A type of "view" gives 视图 and "virtual" gives 虚拟表; any other value gives 表. The result reads
  // like "表 main.t STRICT".
  QString kind = s.type == "view" ? QStringLiteral("视图") : s.type == "virtual" ? QStringLiteral("虚拟表")
                                                                                 : QStringLiteral("表");
  QString title = kind + u' ' + text(s.schema) + u'.' + text(s.name);
  if (s.withoutRowid) title += QStringLiteral(" WITHOUT ROWID");
  if (s.strict) title += QStringLiteral(" STRICT");
  return title;
}

}  // namespace

SchemaPane::SchemaPane(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  Title = new QLabel(this);
  Title->setObjectName(QStringLiteral("SchemaTitle"));
  Title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Title->setWordWrap(true);
  auto* split = new QSplitter(Qt::Vertical, this);
  Tree = new QTreeWidget(split);
  Tree->setObjectName(QStringLiteral("SchemaTree"));
  Tree->setHeaderHidden(true);
  Tree->setColumnCount(1);
  // Lines keep their length; the tree scrolls sideways.
  Tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Tree->header()->setStretchLastSection(false);
  CreateText = new QPlainTextEdit(split);
  CreateText->setObjectName(QStringLiteral("SchemaCreateText"));
  CreateText->setReadOnly(true);
  CreateText->setLineWrapMode(QPlainTextEdit::NoWrap);
  split->addWidget(Tree);
  split->addWidget(CreateText);
  // Extra height goes to the tree and the CREATE box in a 3 to 1 ratio.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  layout->addWidget(Title);
  layout->addWidget(split, 1);
}

QString SchemaPane::columnLine(const dbaccess::StructureColumn& c) {
  QString line = text(c.name);
  if (!c.declaredType.empty()) line += u' ' + text(c.declaredType);
  QStringList attributes;
  // Only a position above zero counts, so the second column of a two-column key shows "主键 2"; the
  // attributes always follow this fixed order.
  if (c.primaryKeyPosition > 0) attributes << QStringLiteral("主键 ") + QString::number(c.primaryKeyPosition);
  if (c.autoIncrement) attributes << QStringLiteral("AUTOINCREMENT");
  if (c.notNull) attributes << QStringLiteral("NOT NULL");
  if (!c.defaultValue.empty()) attributes << QStringLiteral("DEFAULT ") + text(c.defaultValue);
  if (!c.collation.empty()) attributes << QStringLiteral("COLLATE ") + text(c.collation);
  // STORED or VIRTUAL is only read when the column is generated.
  if (c.generated) attributes << (c.stored ? QStringLiteral("生成列 STORED") : QStringLiteral("生成列 VIRTUAL"));
  if (c.hidden) attributes << QStringLiteral("隐藏列");
  return withAttributes(line, attributes);
}

QString SchemaPane::indexLine(const dbaccess::StructureIndex& index) {
  QStringList attributes;
  if (index.unique) attributes << QStringLiteral("唯一");
  if (index.partial) attributes << QStringLiteral("部分索引");
  // Only the origins "pk" and "u" add a note; any other origin adds nothing.
  if (index.origin == "pk") attributes << QStringLiteral("主键");
  else if (index.origin == "u") attributes << QStringLiteral("UNIQUE 约束");
  // For example, "idx_ab [a, b] (唯一)".
  return withAttributes(text(index.name) + QStringLiteral(" [") + listed(index.columns) + u']', attributes);
}

QString SchemaPane::foreignKeyLine(const dbaccess::StructureForeignKey& key) {
  // Columns {a}, table "t" and referenced {id} give "(a) → t (id)"; with no referenced columns the
  // parentheses after the table are left out.
  QString line = u'(' + listed(key.columns) + QStringLiteral(") → ") + text(key.table);
  if (!key.referencedColumns.empty()) line += QStringLiteral(" (") + listed(key.referencedColumns) + u')';
  QStringList attributes;
  // An action that is empty or "NO ACTION" adds nothing, so only the other actions are shown.
  if (!key.onUpdate.empty() && key.onUpdate != "NO ACTION") attributes << QStringLiteral("ON UPDATE ") + text(key.onUpdate);
  if (!key.onDelete.empty() && key.onDelete != "NO ACTION") attributes << QStringLiteral("ON DELETE ") + text(key.onDelete);
  return withAttributes(line, attributes);
}

void SchemaPane::showStructure(const dbaccess::TableStructure& s) {
  // Clearing first makes a second call replace the branches instead of appending four more.
  clear();
  Title->setText(kindTitle(s));
  QStringList columns, indexes, keys, triggers;
  for (const auto& c : s.columns) columns << columnLine(c);
  for (const auto& i : s.indexes) indexes << indexLine(i);
  for (const auto& k : s.foreignKeys) keys << foreignKeyLine(k);
  for (const auto& t : s.triggers) triggers << text(t);
  branch(Tree, QStringLiteral("列"), columns);
  branch(Tree, QStringLiteral("索引"), indexes);
  branch(Tree, QStringLiteral("外键"), keys);
  branch(Tree, QStringLiteral("触发器"), triggers);
  CreateText->setPlainText(text(s.createSql));
}

void SchemaPane::showError(const QString& message) {
  clear();
  Title->setText(message);
}

void SchemaPane::clear() {
  Title->clear();
  Tree->clear();
  CreateText->clear();
}

}  // namespace app
