// One read transaction around a read that goes through every row of a
// result (a query printed to its end, an export, a count and the walk it
// makes), so that the read sees one state of the file however long it runs
// and whatever other connections commit meanwhile: with a write-ahead log
// the engine keeps this connection's snapshot until the transaction ends;
// in rollback mode the shared lock keeps writers out until then.
//
// In autocommit mode the snapshot runs "BEGIN DEFERRED TRANSACTION" and
// starts the read of every database of the connection at once (a read of
// its schema table), so that the snapshot is taken here and not at some
// later first read; it ends with "COMMIT TRANSACTION" when it goes, which
// for a transaction that only read changes nothing. Inside a transaction
// already open (the user's own BEGIN) it does nothing: that transaction
// keeps its one state from its first read on.
//
// Snapshots nest: an inner one inside an outer one does nothing. The
// connection's transaction state is noted again when the snapshot ends, so
// that the layer does not take the snapshot for a transaction of the
// user's. A snapshot whose connection was closed meanwhile (the handle it
// began on is gone) ends nothing. Nothing may write through the connection
// while it lives: such a write would commit only when the snapshot ends.
#pragma once

struct sqlite3;

namespace dbaccess {

class DatabaseConnection;

class ReadSnapshot {
public:
  // Nothing on a closed connection (a read that opens it reads its own
  // first state). Raises the engine's error (nothing is left open then).
  explicit ReadSnapshot(DatabaseConnection& connection);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  // Whether this snapshot began the transaction (false inside one).
  bool Began() const noexcept { return m_began != nullptr; }

private:
  void end() noexcept;

  DatabaseConnection& m_connection;
  sqlite3* m_began = nullptr;  // the handle the transaction began on
};

}  // namespace dbaccess
