// The sweep: compacts a database file by running VACUUM on a connection of
// its own, opened with the full open sequence (keyed when a password is
// set) and closed again. The caller must first close any connection of its
// own to the file, whose exclusive lock would make the VACUUM fail.
#pragma once

#include <string>
#include <string_view>

#include "crypto/SecretText.h"

namespace dbaccess {

class WorkControl;

// The registration of the SQLite engine for services that open connections
// of their own: it supplies the driver identifier.
class SQLiteDriverLink {
public:
  std::string DriverID() const { return "SQLite"; }
};

class DatabaseSweep {
public:
  DatabaseSweep() = default;
  ~DatabaseSweep();
  DatabaseSweep(const DatabaseSweep&) = delete;
  DatabaseSweep& operator=(const DatabaseSweep&) = delete;

  // The file's path, taken whole; empty works on a private in-memory database.
  void SetDatabase(const std::string& path) { m_database = path; }
  const std::string& Database() const noexcept { return m_database; }
  // The file's password, empty for a plain file. Taken whole (";" and "="
  // included); wiped when replaced and when the service is released.
  void SetPassword(std::string_view password);
  // Without a link no driver is named and the open fails (340).
  void SetDriverLink(const SQLiteDriverLink* link) noexcept { m_driverLink = link; }
  const SQLiteDriverLink* DriverLink() const noexcept { return m_driverLink; }

  // Opens, runs VACUUM once outside any transaction, closes. Raises the
  // error of the open or of the VACUUM unchanged; the connection is
  // released in any case.
  void Sweep();
  // The same, as long work: control can interrupt the VACUUM, which then
  // rolls back and leaves the file as it was; the error (SQLITE_INTERRUPT)
  // is raised. Before the rebuilt content is copied back, the VACUUM asks
  // control->enterFinishing(); from there on it cannot be cancelled.
  void Sweep(WorkControl& control);

private:
  void run(WorkControl* control);

  std::string m_database;
  crypto::SecretText m_password;
  const SQLiteDriverLink* m_driverLink = nullptr;
};

}  // namespace dbaccess
