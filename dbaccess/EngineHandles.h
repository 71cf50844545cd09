// RAII owners of engine handles. Nothing outside these deleters closes a
// database or finalizes a statement.
#pragma once

#include <memory>

#include "engine/Engine.h"

namespace dbaccess {

struct CloseDb {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct FinalizeStmt {
  void operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }
};

using DbHandle = std::unique_ptr<sqlite3, CloseDb>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

}  // namespace dbaccess
