// The keying steps of the open sequence (the key call when Password has a
// value, the re-key call when NewPassword is present) and the one place
// where a password is prepared and handed to the engine.
//
// Threading: a key or re-key call runs on the thread that uses the
// connection. Attaching a key to a file takes the codec's process-wide
// attach lock and the b-tree's own mutex, so two connections keying the same
// file from two threads see one of the keys win and the other fail with the
// codec's password error. A re-key rewrites the pages inside an exclusive
// write transaction, so other connections to the file meet a busy or locked
// file until it ends.
#pragma once

#include <string_view>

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
void KeyDatabase(sqlite3* db, bool rekey, std::string_view password, std::string_view encrypt);

}  // namespace dbaccess
