#include "dbaccess/DatabaseSweep.h"

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DatabaseConnection.h"

namespace dbaccess {
namespace {

void wipe(std::string& s) noexcept {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

}  // namespace

DatabaseSweep::~DatabaseSweep() { wipe(m_password); }

void DatabaseSweep::SetPassword(const std::string& password) {
  wipe(m_password);
  m_password = password;
}

void DatabaseSweep::Sweep() {
  BusyCursor busy;
  DatabaseConnection conn;
  conn.params().Add("DriverID=" + (m_driverLink ? m_driverLink->DriverID() : std::string()));
  conn.params().Add("Database=" + m_database);
  if (!m_password.empty()) {
    std::string line = "Password=" + m_password;
    conn.params().Add(line);
    wipe(line);
  }
  conn.Open();
  conn.ExecSQL("VACUUM");
  conn.Close();
}

}  // namespace dbaccess
