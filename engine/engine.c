/*
** The SQLite engine unit. It compiles the generated amalgamation and, after
** it, the codec parts that call the engine's internal (static) b-tree,
** pager and vacuum operations, the grid's row sampler, which walks a
** table's b-tree pages, and the page cache, which builds on the engine's
** pcache1; that is why they share this one unit.
**
** The compile options come from engine/CMakeLists.txt; nothing here may
** change the engine's behaviour for plain files.
*/
#include "sqlite3.c"

/* The codec needs the engine to call it at ATTACH: engine/sqlite-attach-hook.patch,
** applied by scripts/fetch-sqlite.sh, adds that call and this marker. */
#if !defined(MB_CODEC_ATTACH_HOOK) || MB_CODEC_ATTACH_HOOK!=1
# error "sqlite3.c lacks the codec's attach hook (revision 1): generate the amalgamation with scripts/fetch-sqlite.sh and configure with the folder it prints"
#endif

#include "page_cache_engine.c"
#include "codec_engine.c"
#include "row_sampler_engine.c"
