#include "dbaccess/Keying.h"

#include "dbaccess/Params.h"

namespace dbaccess {

// Files are opened plain until the codec is part of the engine unit.
void ApplyPassword(sqlite3*, const Params&) {}
void ApplyNewPassword(sqlite3*, const Params&) {}

}  // namespace dbaccess
