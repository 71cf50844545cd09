// The layer's extra SQL functions, registered on every handle at open.
#pragma once

struct sqlite3;

namespace dbaccess {

// Registers the functions on db; raises the engine's error on failure.
void RegisterLayerFunctions(sqlite3* db);

}  // namespace dbaccess
