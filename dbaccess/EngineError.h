// Turns an engine result code into the layer's error: kind
// ESQLiteNativeException, "[DAL][Phys][SQLite] ERROR: " + the error text,
// code 1600 (or the codec's code), and the error class derived from the
// result code and the text.
#pragma once

#include <string>

#include "dbaccess/DalError.h"

struct sqlite3;

namespace dbaccess {

inline constexpr int kEngineErrorCode = 1600;

// The codec's view of a failed call: its text ("Cipher: ...") and code
// (1602-1604) when the file's codec holds an error, else empty.
struct CodecFailure {
  std::string text;
  int code = 0;
};

// Builds the error for result code rc of handle db (db may be null).
// sql, when given, is the statement text that failed: a syntax error then
// records the offset of its offending token.
DalError engineError(sqlite3* db, int rc, const std::string& sql = {});

// The same from a text already known (used where no handle is left).
DalError engineError(int rc, const std::string& engineText, const CodecFailure& codec = {},
                     const std::string& sql = {}, int engineOffset = -1);

// Throws engineError(db, rc, sql) unless rc is OK, ROW or DONE.
void checkEngine(sqlite3* db, int rc, const std::string& sql = {});

}  // namespace dbaccess
