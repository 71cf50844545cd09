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

  static int onStatement(unsigned, void* self, void* stmt, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    std::string s = sql ? sql : "";
    for (const char* w : {"BEGIN", "SAVEPOINT", "COMMIT", "RELEASE", "ROLLBACK"})
      if (s.rfind(w, 0) == 0) static_cast<Trace*>(self)->statements.push_back(s);
    return 0;
  }
  void attach(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, this); }
};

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
    conn.ExecSQL(s.sql);
    EXPECT_EQ(conn.InTransaction(), s.active) << s.sql;
  }
  EXPECT_EQ(scalarOf(conn.handle(), "SELECT group_concat(a) FROM t"), "1,2,3");
}

TEST(Transactions, NamedTransactionsAndSavepoints) {
  DatabaseConnection conn;
  openMemory(conn);
  Trace trace;
  trace.attach(conn.handle());

  conn.StartTransaction();
  conn.ExecSQL("INSERT INTO t VALUES(1)");
  conn.StartTransaction();
  EXPECT_TRUE(conn.InTransaction());
  conn.ExecSQL("INSERT INTO t VALUES(2)");
  conn.Rollback();
  conn.Commit();
  EXPECT_FALSE(conn.InTransaction());
  conn.StartTransaction();
  conn.ExecSQL("INSERT INTO t VALUES(3)");
  conn.Rollback();
  conn.StartTransaction();
  conn.StartTransaction();
  conn.Commit();
  conn.Commit();

  const std::vector<std::string> expected = {
      "BEGIN DEFERRED TRANSACTION t_1", "SAVEPOINT SP_2",      "ROLLBACK TO SAVEPOINT SP_2",
      "COMMIT TRANSACTION t_1",         "BEGIN DEFERRED TRANSACTION t_3", "ROLLBACK TRANSACTION t_3",
      "BEGIN DEFERRED TRANSACTION t_4", "SAVEPOINT SP_5",      "RELEASE SAVEPOINT SP_5",
      "COMMIT TRANSACTION t_4",
  };
  EXPECT_EQ(trace.statements, expected);
  EXPECT_EQ(scalarOf(conn.handle(), "SELECT group_concat(a) FROM t"), "1");
}

TEST(Transactions, InsideAUserTransactionStartMakesASavepoint) {
  DatabaseConnection conn;
  openMemory(conn);
  Trace trace;
  trace.attach(conn.handle());
  conn.ExecSQL("BEGIN");
  conn.StartTransaction();
  conn.Commit();
  EXPECT_TRUE(conn.InTransaction());
  conn.Commit();
  EXPECT_FALSE(conn.InTransaction());
  const std::vector<std::string> expected = {"BEGIN", "SAVEPOINT SP_1", "RELEASE SAVEPOINT SP_1",
                                             "COMMIT TRANSACTION t_1"};
  EXPECT_EQ(trace.statements, expected);
}

TEST(Transactions, RollbackClosesCursorsFirstAndCloseEndsTheState) {
  DatabaseConnection conn;
  openMemory(conn);
  std::vector<std::string> order;
  int token = conn.transactionState().AddCursorCloser([&] { order.push_back("cursor"); });
  conn.StartTransaction();
  conn.Rollback();
  order.push_back("done");
  conn.transactionState().RemoveCursorCloser(token);
  conn.StartTransaction();
  conn.Rollback();
  EXPECT_EQ(order, (std::vector<std::string>{"cursor", "done"}));

  conn.StartTransaction();
  EXPECT_TRUE(conn.InTransaction());
  conn.Close();
  EXPECT_FALSE(conn.InTransaction());
  // A commit with no transaction open is the engine's error.
  EXPECT_THROW(conn.Commit(), dbaccess::DalError);
}
