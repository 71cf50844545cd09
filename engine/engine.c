/*
** The SQLite engine unit. It compiles the generated amalgamation and, after
** it, the codec parts that call the engine's internal (static) b-tree,
** pager and vacuum operations; that is why they share this one unit.
**
** The compile options come from engine/CMakeLists.txt; nothing here may
** change the engine's behaviour for plain files.
*/
#include "sqlite3.c"
#include "codec_engine.c"
