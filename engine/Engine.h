// The one header through which C++ code reaches the SQLite engine unit:
// the engine's API (sqlite3.h carries its own extern "C" guards) and the
// codec's entry points, which the engine unit defines.
#pragma once

#include <sqlite3.h>

extern "C" {

// Keys the main database with the n key bytes (algorithm prefix included).
int sqlite3_key(sqlite3* db, const void* pKey, int nKey);
// Changes the main database's key; an empty key makes the file plain.
int sqlite3_rekey(sqlite3* db, const void* pKey, int nKey);
// Unsupported forms: they always fail.
int sqlite3_key_v2(sqlite3* db, const char* zDb, const void* pKey, int nKey);
int sqlite3_rekey_v2(sqlite3* db, const char* zDb, const void* pKey, int nKey);
void sqlite3_activate_see(const char* zPassPhrase);

// Whole-file rewrites are durable: between Begin and End the main database
// works at synchronous FULL (kept when higher). Begin returns the level that
// End puts back. The re-key does this itself; the sweep calls it around its
// VACUUM.
int CodecDurableBegin(sqlite3* db);
void CodecDurableEnd(sqlite3* db, int level);
// For tests only: 0 turns the durable mode off, to show what it prevents.
void CodecSetDurableRewrites(int on);

// The registry name of the main database's algorithm ("aes-256", ...), or
// null when the file has no codec or no key.
const char* CodecCipherName(sqlite3* db);
// The main database's codec error: nonzero with its text, length and code
// (1602-1604) when there is one, else 0.
int CodecLastError(sqlite3* db, const char** pzText, int* pnText, int* pCode);
// Sets the calling thread's re-key progress sink (null: none). While a
// re-key on this thread rewrites pages, it is told every few hundred pages
// how many of the file's pages are done, and once more when the rewrite has
// committed (done = total). A re-key that rebuilds the file for another
// reserve reports nothing. sqlite3_interrupt stops the rewrite; the re-key
// then rolls back and fails.
void CodecSetRekeyProgress(void (*xProgress)(void* pArg, unsigned int done, unsigned int total),
                           void* pArg);

// Sets the calling thread's finishing gate (null: none). A whole-file
// rewrite on this thread (a re-key, a rebuild for another reserve,
// CodecVacuum) calls it once, at the point past which it can no longer be
// undone (before the commit of a re-key, before a rebuild is copied back);
// a zero answer stops it there with SQLITE_INTERRUPT, and it rolls back.
void CodecSetFinishGate(int (*xGate)(void* pArg), void* pArg);

// VACUUM of the main database, as the statement does it (the engine's steps,
// in the engine unit), with the finishing gate asked before the rebuilt
// content is copied back: until then sqlite3_interrupt or the gate stops it
// and the file stays as it was; from then on it runs to its end. The error
// is left on the connection.
int CodecVacuum(sqlite3* db);

// The row sampler of the grid's position index (engine/row_sampler_engine.c):
// walks at most nLeafMax leaf pages of the rowid table zTable of database zDb
// in row-identifier order, from the first row (bFromStart) or the row after
// iAfter; calls xSample(pArg, position, rowid) for every row whose position
// (counting on from *pnRow) is a multiple of period; adds the rows walked to
// *pnRow, sets *piLast to the last row identifier walked and *pbDone at the
// table's end. No cursor or transaction stays open. An error code (no
// message) when it cannot walk: SQLITE_SCHEMA when the connection's schema
// is not the file's.
int mbRowSampleStep(sqlite3* db, const char* zDb, const char* zTable, int bFromStart, sqlite3_int64 iAfter,
                    sqlite3_int64 period, int nLeafMax, void (*xSample)(void*, sqlite3_int64, sqlite3_int64),
                    void* pArg, sqlite3_int64* pnRow, sqlite3_int64* piLast, int* pbDone);

}
