// The keying steps of the open sequence (the key call when Password has a
// value, the re-key call when NewPassword is present) and the one place
// where a password is prepared and handed to the engine.
#pragma once

#include <string>

struct sqlite3;

namespace dbaccess {

class Params;

// Keys the main database of db with the prepared Password (and Encrypt).
// Raises the engine's error when the key call fails.
void ApplyPassword(sqlite3* db, const Params& params);

// Re-keys the main database of db to the prepared NewPassword (and Encrypt).
// Raises the engine's error when the re-key fails.
void ApplyNewPassword(sqlite3* db, const Params& params);

// Keys (rekey false) or re-keys db with password, prefixed by encrypt as the
// parameters are; the prepared copy is wiped. Raises the engine's error.
void KeyDatabase(sqlite3* db, bool rekey, const std::string& password, const std::string& encrypt);

}  // namespace dbaccess
