/*
 * Reads the codec's error and cipher name for a handle's main database.
 */
#include "dbaccess/CodecStatus.h"

#include "engine/Engine.h"

namespace dbaccess {

CodecFailure codecFailure(sqlite3* db) {
  const char* text = nullptr;
  int length = 0, code = 0;
  if (!db || !CodecLastError(db, &text, &length, &code)) return {};
  // The text is copied by its length.
  return {std::string(text, static_cast<std::size_t>(length)), code};
}

std::string encryptionMode(sqlite3* db) {
  const char* name = db ? CodecCipherName(db) : nullptr;
  return name ? name : "<unencrypted>";
}

}  // namespace dbaccess
