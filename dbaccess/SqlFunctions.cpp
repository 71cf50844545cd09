#include "dbaccess/SqlFunctions.h"

namespace dbaccess {

void RegisterLayerFunctions(sqlite3*) {}

}  // namespace dbaccess
