#include "dbaccess/Keying.h"

#include "dbaccess/EngineError.h"
#include "dbaccess/Params.h"
#include "dbaccess/SQLiteEncrypt.h"
#include "dbaccess/TextUtil.h"
#include "engine/Engine.h"

namespace dbaccess {

void KeyDatabase(sqlite3* db, bool rekey, const std::string& password, const std::string& encrypt) {
  std::string prepared = PreparePassword(password, encrypt);
  const int n = static_cast<int>(prepared.size());
  const int rc = rekey ? sqlite3_rekey(db, prepared.data(), n) : sqlite3_key(db, prepared.data(), n);
  WipeSecret(prepared);
  if (rc != SQLITE_OK) throw engineError(db, rc);
}

void ApplyPassword(sqlite3* db, const Params& params) {
  KeyDatabase(db, false, params.Value("Password"), params.Value("Encrypt"));
}

void ApplyNewPassword(sqlite3* db, const Params& params) {
  KeyDatabase(db, true, params.Value("NewPassword"), params.Value("Encrypt"));
}

}  // namespace dbaccess
