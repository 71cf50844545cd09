#include "dbaccess/DatabaseSweep.h"

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DatabaseConnection.h"
#include "engine/Engine.h"

namespace dbaccess {
DatabaseSweep::~DatabaseSweep() = default;

void DatabaseSweep::SetPassword(std::string_view password) { m_password.assign(password); }

void DatabaseSweep::Sweep() { run(nullptr); }

void DatabaseSweep::Sweep(WorkControl& control) { run(&control); }

void DatabaseSweep::run(WorkControl* control) {
  BusyCursor busy;
  DatabaseConnection conn;
  conn.setWorkControl(control);
  conn.params().Add("DriverID=" + (m_driverLink ? m_driverLink->DriverID() : std::string()));
  // Each value whole, as passed: the file of that name, that password.
  conn.params().AddValue("Database", m_database);
  if (!m_password.empty()) conn.params().AddValue("Password", m_password.view());
  conn.Open();
  {
    // The VACUUM rewrites every page: durable whatever "Synchronous" says.
    // The setting is put back while the handle is still open, and only if
    // it is: ending it on a closed handle would read freed memory.
    struct Durable {
      DatabaseConnection& conn;
      int level;
      ~Durable() {
        if (sqlite3* db = conn.rawHandle()) CodecDurableEnd(db, level);
      }
    } durable{conn, CodecDurableBegin(conn.handle())};
    conn.ExecSQL("VACUUM");
  }
  conn.Close();
}

}  // namespace dbaccess
