#include "dbaccess/DatabaseSweep.h"

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/WorkControl.h"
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
    // The engine unit's VACUUM, which asks the control before the rebuilt
    // content is copied back over the file: a cancel is honoured up to
    // there and refused from there on.
    const FinishingGate gate(control);
    checkEngine(conn.handle(), CodecVacuum(conn.handle()), "VACUUM");
  }
  conn.Close();
}

}  // namespace dbaccess
