// The keying steps of the open sequence: the key call when Password has a
// value, and the re-key call when NewPassword is present.
#pragma once

struct sqlite3;

namespace dbaccess {

class Params;

// Keys the main database of db with the prepared Password (and Encrypt).
// Raises the engine's error when the key call fails.
void ApplyPassword(sqlite3* db, const Params& params);

// Re-keys the main database of db to the prepared NewPassword (and Encrypt).
// Raises the engine's error when the re-key fails.
void ApplyNewPassword(sqlite3* db, const Params& params);

}  // namespace dbaccess
