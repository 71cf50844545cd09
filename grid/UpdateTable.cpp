#include "grid/UpdateTable.h"

#include "dbaccess/NameEncoding.h"
#include "dbaccess/TextUtil.h"
#include "grid/SelectShape.h"

namespace grid {
namespace {

using dbaccess::equalsNoCase;

bool isRowidName(std::string_view name) {
  return equalsNoCase(name, "rowid") || equalsNoCase(name, "_rowid_") || equalsNoCase(name, "oid");
}

bool isCte(const FromSource& s, const std::vector<std::string>& ctes) {
  if (!s.schema.empty()) return false;
  for (const std::string& n : ctes)
    if (equalsNoCase(n, s.name)) return true;
  return false;
}

// Which result columns a select reads straight from its first source's
// instance of the update table (the object that source's name reaches).
class FirstInstance {
public:
  FirstInstance(sqlite3* db, const dbaccess::ResolvedObject& table, const std::vector<ColumnInfo>& columns)
      : m_db(db), m_table(table), m_columns(columns), m_starColumns(table.StarColumns()) {}

  std::vector<bool> Columns(const SelectShape& shape, std::vector<std::string> ctes) {
    std::vector<bool> proven(m_columns.size(), false);
    ctes.insert(ctes.end(), shape.cteNames.begin(), shape.cteNames.end());
    if (shape.compound || shape.rightJoin || shape.sources.empty()) return proven;
    const FromSource& first = shape.sources.front();
    if (first.kind == FromSource::Kind::SubSelect) {
      // A sub-select passed through whole: its columns are the result's.
      if (shape.sources.size() != 1 || shape.items.size() != 1 || !passesWhole(shape.items.front(), first))
        return proven;
      const auto inner = ReadSelect(first.inner);
      return inner ? Columns(*inner, ctes) : proven;
    }
    if (first.kind != FromSource::Kind::Table || isCte(first, ctes)) return proven;

    std::vector<std::int64_t> widths;
    if (!itemWidths(shape, ctes, widths)) return proven;
    std::size_t p = 0;
    for (std::size_t i = 0; i < shape.items.size(); ++i) {
      const SelectItem& item = shape.items[i];
      const auto width = static_cast<std::size_t>(widths[i]);
      switch (item.kind) {
        case SelectItem::Kind::Column: proven[p] = columnFromFirst(item, first, p); break;
        case SelectItem::Kind::Star:
        case SelectItem::Kind::TableStar:
          // "*" gives the first source's columns first, "q.*" them alone.
          if (item.kind == SelectItem::Kind::Star || namesFirst(item, first))
            for (std::size_t k = 0; k < width && k < m_starColumns.size(); ++k)
              proven[p + k] = equalsNoCase(m_columns[p + k].originColumn, m_starColumns[k]);
          break;
        case SelectItem::Kind::Other: break;
      }
      p += width;
    }
    return proven;
  }

private:
  static bool passesWhole(const SelectItem& item, const FromSource& source) {
    if (item.kind == SelectItem::Kind::Star) return true;
    return item.kind == SelectItem::Kind::TableStar && item.schema.empty() && !source.alias.empty() &&
           equalsNoCase(item.qualifier, source.alias);
  }

  // Whether the item's qualifier names the first source: its alias when it
  // has one, else its name (with its database, when the item gives one).
  bool namesFirst(const SelectItem& item, const FromSource& first) const {
    if (!first.alias.empty()) return item.schema.empty() && equalsNoCase(item.qualifier, first.alias);
    return equalsNoCase(item.qualifier, first.name) &&
           (item.schema.empty() || equalsNoCase(item.schema, first.schema.empty() ? m_table.schema : first.schema));
  }

  // A column named from the first source: qualified by it, or unqualified
  // (a name the first source has is that source's: the engine refuses a
  // name two sources have, and USING and NATURAL joins give the left one),
  // and the engine's origin is that very column.
  bool columnFromFirst(const SelectItem& item, const FromSource& first, std::size_t p) const {
    if (!item.qualifier.empty() && !namesFirst(item, first)) return false;
    const std::string& origin = m_columns[p].originColumn;
    if (equalsNoCase(item.column, origin)) return true;
    // A name of the row identifier: the engine reports the INTEGER PRIMARY
    // KEY's name, or "rowid".
    return isRowidName(item.column) && !m_table.HasColumn(item.column) && equalsNoCase(origin, m_table.rowidOrigin);
  }

  // The number of result columns of each item. "*" over several sources
  // and "q.*" over a source that is not a table are known only as what the
  // other items leave over; two such unknowns give no answer.
  bool itemWidths(const SelectShape& shape, const std::vector<std::string>& ctes, std::vector<std::int64_t>& widths) {
    const FromSource& first = shape.sources.front();
    std::int64_t known = 0;
    int unknown = -1;
    for (std::size_t i = 0; i < shape.items.size(); ++i) {
      const SelectItem& item = shape.items[i];
      std::int64_t w = 1;
      if (item.kind == SelectItem::Kind::Star) {
        w = shape.sources.size() == 1 ? static_cast<std::int64_t>(m_starColumns.size()) : -1;
      } else if (item.kind == SelectItem::Kind::TableStar) {
        w = namesFirst(item, first) ? static_cast<std::int64_t>(m_starColumns.size()) : otherWidth(shape, ctes, item);
      }
      if (w < 0) {
        if (unknown >= 0) return false;
        unknown = static_cast<int>(i);
        w = 0;
      }
      widths.push_back(w);
      known += w;
    }
    const auto total = static_cast<std::int64_t>(m_columns.size());
    if (unknown >= 0) {
      if (known > total) return false;
      widths[static_cast<std::size_t>(unknown)] = total - known;
      return true;
    }
    return known == total;
  }

  // The columns "q.*" gives for a source other than the first: a table's or
  // view's as the schema lists them; -1 when not known.
  std::int64_t otherWidth(const SelectShape& shape, const std::vector<std::string>& ctes, const SelectItem& item) {
    for (std::size_t s = 1; s < shape.sources.size(); ++s) {
      const FromSource& source = shape.sources[s];
      const bool named = source.alias.empty() ? equalsNoCase(item.qualifier, source.name)
                                              : item.schema.empty() && equalsNoCase(item.qualifier, source.alias);
      if (!named) continue;
      if (source.kind != FromSource::Kind::Table || isCte(source, ctes)) return -1;
      try {
        const auto object = dbaccess::ResolveObject(m_db, source.schema, source.name);
        return object ? static_cast<std::int64_t>(object->StarColumns().size()) : -1;
      } catch (...) {
        return -1;
      }
    }
    return -1;
  }

  sqlite3* m_db;
  const dbaccess::ResolvedObject& m_table;
  const std::vector<ColumnInfo>& m_columns;
  std::vector<std::string> m_starColumns;
};

}  // namespace

UpdateTarget SettleUpdateTable(sqlite3* db, std::string_view statementSql, std::vector<ColumnInfo>& columns) {
  UpdateTarget target;
  std::string schema, name;
  const auto from = FirstFromSource(statementSql);
  const bool named = from && from->kind == FromSource::Kind::Table;
  const ColumnInfo* firstOrigin = nullptr;
  for (const ColumnInfo& c : columns) {
    if (!c.originTable.empty()) {
      firstOrigin = &c;
      break;
    }
  }
  if (named) {
    schema = from->schema;
    name = from->name;
  } else if (firstOrigin) {
    schema = firstOrigin->originDatabase;
    name = firstOrigin->originTable;
  }
  if (!name.empty()) {
    target.writeName = dbaccess::SqlName(schema, name);
    try {
      target.object = dbaccess::ResolveObject(db, schema, name);
    } catch (...) {
      // Not found as the engine finds names: nothing is written there.
    }
  }

  // A view named in the statement: its columns, as their origins the view's
  // underlying tables, all count as base columns.
  const bool view = named && firstOrigin && target.object && target.object->type == "view";
  std::vector<bool> proven(columns.size(), false);
  if (named && !view && target.object) {
    try {
      if (const auto shape = ReadSelect(statementSql))
        proven = FirstInstance(db, *target.object, columns).Columns(*shape, {});
    } catch (...) {
      // A look-up the engine refused: no column is known to be the table's.
    }
  }

  bool anyKey = false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    ColumnInfo& c = columns[i];
    c.baseColumn = view || (proven[i] && equalsNoCase(c.originDatabase, target.object->schema) &&
                            equalsNoCase(c.originTable, target.object->name));
    c.inKey = c.baseColumn && c.inPrimaryKey;
    anyKey = anyKey || c.inKey;
  }
  if (!anyKey) {
    // The row-identifier column is the key: a column named rowid, _rowid_
    // or oid and declared INTEGER (the type table's rule). The engine puts
    // a selected row identifier in the key already, so this takes a
    // keyless table's own column of such a name, which then stands for the
    // row identifier alone: rows sharing its value are refused together.
    for (ColumnInfo& c : columns) {
      if (c.rowId && c.baseColumn) {
        c.inKey = true;
        break;
      }
    }
  }
  for (ColumnInfo& c : columns) c.readOnly = !c.HasOrigin() || !c.baseColumn || (c.hidden && !c.rowId);
  return target;
}

}  // namespace grid
