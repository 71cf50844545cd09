/*
 * Re-keys a connection's database file. rekey applies the old password first when it is not blank,
 * then the new one, both with the connection's Encrypt value. ChangePassword uses the connection's
 * open handle when it has one. Otherwise it opens the file the params name, read-write with a
 * private cache, and re-keys that handle.
 */
#include "dbaccess/PasswordChange.h"

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/Keying.h"
#include "dbaccess/TextUtil.h"
#include "dbaccess/PathExpand.h"
#include "dbaccess/SQLiteEncrypt.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

// The old password keys the file when it has one; the new one re-keys it.
void rekey(sqlite3* db, const std::string& encrypt, std::string_view oldPassword,
           std::string_view newPassword) {
  // An old password that is empty once trimmed skips the first keying, so the file is read as it
  // is before the new key is applied.
  if (!trimView(oldPassword).empty()) KeyDatabase(db, false, oldPassword, encrypt);
  KeyDatabase(db, true, newPassword, encrypt);
}

}  // namespace

void ChangePassword(DatabaseConnection& connection, std::string_view oldPassword,
                    std::string_view newPassword) {
  const std::string encrypt = connection.params().Value("Encrypt");
  // An open connection is re-keyed through its own handle, so no second connection to the file is
  // made.
  if (sqlite3* open = connection.rawHandle()) {
    rekey(open, encrypt, oldPassword, newPassword);
    return;
  }
  const std::string file = DatabaseFileOf(connection.params());
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE,
                           nullptr);
  // sqlite3_open_v2 may hand out a handle even when it fails, so the handle is wrapped before rc
  // is checked. engineError can then read the failure from it.
  DbHandle db(raw);
  if (rc != SQLITE_OK) throw engineError(db.get(), rc);
  // Extended result codes let an error raised during the re-key carry the finer code.
  sqlite3_extended_result_codes(db.get(), 1);
  rekey(db.get(), encrypt, oldPassword, newPassword);
}

}  // namespace dbaccess
