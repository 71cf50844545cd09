// The kind of a statement, decided from its first words outside comments and
// literals (letter case ignored). It decides two things only: ExecSQL
// refuses a row query before running it, and the connection notes that a
// statement controls a transaction. Whether a statement returns rows is the
// engine's to say (its column count), not the kind's.
#pragma once

#include <string_view>

namespace dbaccess {

enum class StatementKind {
  RowQuery,          // SELECT (not SELECT INTO), EXPLAIN, VALUES, WITH ... SELECT
  Insert,            // INSERT, SELECT INTO
  Merge,             // INSERT OR UPDATE, UPDATE OR INSERT, REPLACE, MERGE
  Update,            // UPDATE
  Delete,            // DELETE, TRUNCATE
  Create,            // CREATE
  Alter,             // ALTER
  Drop,              // DROP
  StartTransaction,  // BEGIN
  Commit,            // COMMIT, END
  Rollback,          // ROLLBACK (not ROLLBACK TO)
  Set,               // SET
  Other,             // PRAGMA, VACUUM, ROLLBACK TO, ..., and empty text
};

// The kind of the first statement of sql. A WITH clause takes the kind of
// the statement it introduces.
StatementKind ClassifyStatement(std::string_view sql);

}  // namespace dbaccess
