/*
 * Issues the layer's transaction statements and tracks, through the engine's autocommit flag,
 * whether a transaction is open. Start, Commit and Rollback each work from the innermost entry of
 * m_open. They run their statement through run, which rereads the flag even when the statement
 * throws, and then push or pop an entry.
 */
#include "dbaccess/TransactionState.h"

#include "dbaccess/DatabaseConnection.h"

namespace dbaccess {

void TransactionState::NoteStatement(sqlite3* db) noexcept {
  // A null handle counts as not active.
  m_active = db != nullptr && sqlite3_get_autocommit(db) == 0;
  if (!m_active) m_open.clear();
}

void TransactionState::Forget() noexcept {
  m_active = false;
  m_open.clear();
}

// The innermost transaction or savepoint the layer opened; when the user
// opened the transaction with a BEGIN of his own, the latest number with the
// transaction form (the engine ignores the name).
TransactionState::Level TransactionState::innermost() const noexcept {
  // With none of the layer's levels open, COMMIT or ROLLBACK still uses the transaction form and
  // the latest number.
  return m_open.empty() ? Level{false, m_counter} : m_open.back();
}

void TransactionState::run(DatabaseConnection& conn, const std::string& sql) {
  try {
    conn.runOnce(sql);
  } catch (...) {
    NoteStatement(conn.rawHandle());
    throw;
  }
  NoteStatement(conn.rawHandle());
}

void TransactionState::Start(DatabaseConnection& conn) {
  NoteStatement(conn.handle());
  // The counter grows on every Start, even one whose statement fails, so numbers are not reused.
  // Example: two Starts give BEGIN DEFERRED TRANSACTION t_1, then SAVEPOINT SP_2.
  const Level level{m_active, ++m_counter};
  const std::string n = std::to_string(level.number);
  run(conn, level.savepoint ? "SAVEPOINT SP_" + n : "BEGIN DEFERRED TRANSACTION t_" + n);
  // Pushed only when the engine reports an open transaction afterwards.
  if (m_active) m_open.push_back(level);
}

void TransactionState::Commit(DatabaseConnection& conn) {
  conn.handle();
  const Level level = innermost();
  const std::string n = std::to_string(level.number);
  run(conn, level.savepoint ? "RELEASE SAVEPOINT SP_" + n : "COMMIT TRANSACTION t_" + n);
  if (!m_open.empty()) m_open.pop_back();
}

void TransactionState::Rollback(DatabaseConnection& conn) {
  conn.handle();
  // Iterates a copy so that a closer may remove itself while it runs.
  auto closers = m_cursorClosers;
  for (auto& c : closers) c.second();
  const Level level = innermost();
  const std::string n = std::to_string(level.number);
  run(conn, level.savepoint ? "ROLLBACK TO SAVEPOINT SP_" + n : "ROLLBACK TRANSACTION t_" + n);
  if (!m_open.empty()) m_open.pop_back();
}

int TransactionState::AddCursorCloser(std::function<void()> close) {
  m_cursorClosers.emplace_back(m_nextToken, std::move(close));
  return m_nextToken++;
}

void TransactionState::RemoveCursorCloser(int token) noexcept {
  std::erase_if(m_cursorClosers, [&](const auto& c) { return c.first == token; });
}

}  // namespace dbaccess
