#include "dbaccess/Keying.h"

#include <string>

#include "dbaccess/EngineError.h"
#include "dbaccess/Params.h"
#include "dbaccess/SQLiteEncrypt.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

// Overwrites a secret before its memory is released.
void wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

// Runs the key or re-key call with the prepared value of key.
template <class Call>
void callWithKey(sqlite3* db, const Params& params, const char* key, Call call) {
  std::string prepared = PreparePassword(params.Value(key), params.Value("Encrypt"));
  const int rc = call(db, prepared.data(), static_cast<int>(prepared.size()));
  wipe(prepared);
  if (rc != SQLITE_OK) throw engineError(db, rc);
}

}  // namespace

void ApplyPassword(sqlite3* db, const Params& params) {
  callWithKey(db, params, "Password", sqlite3_key);
}

void ApplyNewPassword(sqlite3* db, const Params& params) {
  callWithKey(db, params, "NewPassword", sqlite3_rekey);
}

}  // namespace dbaccess
