// What the connection layer asks of the codec: whether the main file of a
// handle has a codec error to report instead of the engine's text.
#pragma once

#include <string>

#include "dbaccess/EngineError.h"

struct sqlite3;

namespace dbaccess {

// The codec's text and code for the main database of db, or an empty
// failure when the file has no codec or its codec holds no error.
CodecFailure codecFailure(sqlite3* db);

// The cipher name of the main database of db for the connection report
// ("aes-256", ...), or "<unencrypted>" for a plain file.
std::string encryptionMode(sqlite3* db);

}  // namespace dbaccess
