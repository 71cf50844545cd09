#include "dbaccess/CodecStatus.h"

namespace dbaccess {

// Plain files have no codec; the keyed-file codec reports through here once
// it is part of the engine unit.
CodecFailure codecFailure(sqlite3*) { return {}; }

std::string encryptionMode(sqlite3*) { return "<unencrypted>"; }

}  // namespace dbaccess
