/*
 * Prepares the password named by a key or re-key step (with the Encrypt prefix), hands it to the
 * engine's key or re-key call, and raises the engine's error built from the handle when the call
 * fails.
 */
#include "dbaccess/Keying.h"

#include "dbaccess/EngineError.h"
#include "dbaccess/Params.h"
#include "dbaccess/SQLiteEncrypt.h"
#include "engine/Engine.h"

namespace dbaccess {

void KeyDatabase(sqlite3* db, bool rekey, std::string_view password, std::string_view encrypt) {
  int rc = SQLITE_OK;
  {
    // The inner block ends the prepared copy's life before any error is built and thrown.
    const crypto::SecretText prepared = PreparePassword(password, encrypt);
    const int n = static_cast<int>(prepared.size());
    rc = rekey ? sqlite3_rekey(db, prepared.data(), n) : sqlite3_key(db, prepared.data(), n);
  }
  if (rc != SQLITE_OK) throw engineError(db, rc);
}

void ApplyPassword(sqlite3* db, const Params& params) {
  KeyDatabase(db, false, params.SecretValue("Password").view(), params.Value("Encrypt"));
}

void ApplyNewPassword(sqlite3* db, const Params& params) {
  KeyDatabase(db, true, params.SecretValue("NewPassword").view(), params.Value("Encrypt"));
}

}  // namespace dbaccess
