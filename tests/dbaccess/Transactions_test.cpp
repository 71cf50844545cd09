/*
 * Tests that DatabaseConnection tracks whether a transaction is open, both from statements passed
 * to ExecSQL and from its own StartTransaction, Commit and Rollback. The outermost start issues a
 * named deferred transaction and nested starts issue numbered savepoints; Trace captures these
 * through the engine's statement trace on the handle. It also checks that Rollback runs registered
 * cursor closers first and that Close clears the state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/TransactionState.h"
#include "support/Scalar.h"

using dbaccess::DatabaseConnection;
using testsupport::scalarOf;

namespace {

// Records the transaction statements the engine runs on a handle.
struct Trace {
  std::vector<std::string> statements;

  // Keeps only statements starting with a transaction keyword, case-sensitively, in the order run.
  // The return value of 0 is what the trace callback must give.
  static int onStatement(unsigned, void* self, void* stmt, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    std::string s = sql ? sql : "";
    for (const char* w : {"BEGIN", "SAVEPOINT", "COMMIT", "RELEASE", "ROLLBACK"})
      if (s.rfind(w, 0) == 0) static_cast<Trace*>(self)->statements.push_back(s);
    return 0;
  }
  void attach(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, this); }
};

// Each call gives a connection its own database with table t, so no case sees another's rows.
void openMemory(DatabaseConnection& c) {
  c.params().Add("DriverID=SQLite");
  c.params().Add("Database=");
  c.ExecSQL("CREATE TABLE t(a)");
}

}  // namespace

TEST(Transactions, StateFollowsTheStatementsTheUserTypes) {
  struct Step {
    std::string sql;
    bool active;
  } steps[] = {
      {"INSERT INTO t VALUES(1)", false}, {"BEGIN", true},       {"INSERT INTO t VALUES(2)", true},
      {"COMMIT", false},                  {"begin immediate", true}, {"ROLLBACK", false},
      {"SAVEPOINT a", true},              {"RELEASE a", false},  {"BEGIN; INSERT INTO t VALUES(3); END", false},
  };
  DatabaseConnection conn;
  openMemory(conn);
  for (const Step& s : steps) {
    // The last step opens and ends a transaction within one text, so the state must be inactive
    // afterwards; the rows end up 1, 2 and 3, because the rollback followed no insert.
    conn.ExecSQL(s.sql);
    EXPECT_EQ(conn.InTransaction(), s.active) << s.sql;
  }
  EXPECT_EQ(scalarOf(conn.handle(), "SELECT group_concat(a) FROM t"), "1,2,3");
}

TEST(Transactions, NamedTransactionsAndSavepoints) {
  // Steps: "start", "commit", "rollback", or SQL for ExecSQL. The state is
  // checked after the last step.
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::string> statements;
    std::string rows;
    bool activeAfter;
  } cases[] = {
      {{"start", "INSERT INTO t VALUES(1)", "start", "INSERT INTO t VALUES(2)", "rollback", "commit"},
       {"BEGIN DEFERRED TRANSACTION t_1", "SAVEPOINT SP_2", "ROLLBACK TO SAVEPOINT SP_2", "COMMIT TRANSACTION t_1"},
       "1", false},
      {{"start", "INSERT INTO t VALUES(3)", "rollback"},
       {"BEGIN DEFERRED TRANSACTION t_1", "ROLLBACK TRANSACTION t_1"}, "", false},
      {{"start", "start", "commit"},
       {"BEGIN DEFERRED TRANSACTION t_1", "SAVEPOINT SP_2", "RELEASE SAVEPOINT SP_2"}, "", true},
      // Inside a transaction the user opened, a start makes a savepoint.
      {{"BEGIN", "start", "commit", "commit"},
       {"BEGIN", "SAVEPOINT SP_1", "RELEASE SAVEPOINT SP_1", "COMMIT TRANSACTION t_1"}, "", false},
  };
  for (const Case& c : cases) {
    DatabaseConnection conn;
    openMemory(conn);
    Trace trace;
    trace.attach(conn.handle());
    for (const std::string& step : c.steps) {
      if (step == "start") conn.StartTransaction();
      else if (step == "commit") conn.Commit();
      else if (step == "rollback") conn.Rollback();
      else conn.ExecSQL(step);
    }
    // The step count marks which case failed.
    EXPECT_EQ(trace.statements, c.statements) << c.steps.size();
    EXPECT_EQ(conn.InTransaction(), c.activeAfter) << c.steps.size();
    // coalesce makes an empty table give "" rather than NULL.
    EXPECT_EQ(scalarOf(conn.handle(), "SELECT coalesce(group_concat(a), '') FROM t"), c.rows);
  }
}

TEST(Transactions, RollbackClosesCursorsFirstAndCloseEndsTheState) {
  DatabaseConnection conn;
  openMemory(conn);
  std::vector<std::string> order;
  // The token is what removes the closer later.
  int token = conn.transactionState().AddCursorCloser([&] { order.push_back("cursor"); });
  conn.StartTransaction();
  conn.Rollback();
  // "done" lands after "cursor", so the closer ran during the first rollback; once removed, the
  // second rollback adds nothing.
  order.push_back("done");
  conn.transactionState().RemoveCursorCloser(token);
  conn.StartTransaction();
  conn.Rollback();
  EXPECT_EQ(order, (std::vector<std::string>{"cursor", "done"}));

  conn.StartTransaction();
  EXPECT_TRUE(conn.InTransaction());
  // Close must clear the active state even with a transaction still open.
  conn.Close();
  EXPECT_FALSE(conn.InTransaction());
  // A commit with no transaction open is the engine's error.
  EXPECT_THROW(conn.Commit(), dbaccess::DalError);
}
