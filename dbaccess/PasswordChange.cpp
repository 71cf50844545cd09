#include "dbaccess/PasswordChange.h"

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/PathExpand.h"
#include "dbaccess/SQLiteEncrypt.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

void wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

void rekey(sqlite3* db, const std::string& encrypt, const std::string& oldPassword,
           const std::string& newPassword) {
  std::string oldKey = PreparePassword(oldPassword, encrypt);
  std::string newKey = PreparePassword(newPassword, encrypt);
  int rc = SQLITE_OK;
  if (!oldKey.empty()) rc = sqlite3_key(db, oldKey.data(), static_cast<int>(oldKey.size()));
  if (rc == SQLITE_OK) rc = sqlite3_rekey(db, newKey.data(), static_cast<int>(newKey.size()));
  wipe(oldKey);
  wipe(newKey);
  if (rc != SQLITE_OK) throw engineError(db, rc);
}

}  // namespace

void ChangePassword(DatabaseConnection& connection, const std::string& oldPassword,
                    const std::string& newPassword) {
  const std::string encrypt = connection.params().Value("Encrypt");
  if (sqlite3* open = connection.rawHandle()) {
    rekey(open, encrypt, oldPassword, newPassword);
    return;
  }
  std::string file = ExpandPathRefs(connection.params().Value("Database"));
  if (file.empty()) file = ":memory:";
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE,
                           nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) throw engineError(db.get(), rc);
  sqlite3_extended_result_codes(db.get(), 1);
  rekey(db.get(), encrypt, oldPassword, newPassword);
}

}  // namespace dbaccess
