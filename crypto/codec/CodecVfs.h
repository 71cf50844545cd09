// The codec's file-system shim. It is registered as the default VFS when the
// engine initialises, so every connection of the program goes through it. It
// transforms page images as they pass between the pager and the files of a
// keyed database, and encrypts the engine's transient files.
//
// The one rule that keeps data safe: the shim encrypts only what the engine
// newly produced; an image the engine only moves (into a rollback journal,
// back from it, or from the WAL into the database) is moved as it is stored.
// So recovery never depends on the key the opener holds.
#pragma once

#include <memory>

#include <sqlite3.h>

namespace crypto::codec {

class CodecContext;

// Registers the shim over the default VFS as the new default. Idempotent.
// Called once, from the engine's initialisation, which the engine runs
// under its own process-wide mutex.
int RegisterCodecVfs();

// Puts vfs under the shim in place of the platform's default (to inject
// faults in tests); files already open keep theirs. Returns the one it
// replaces, or null when vfs's files need more room than the shim reserved.
// Not synchronised: call it only while no other thread opens, deletes or
// looks for files through the engine.
sqlite3_vfs* SetUnderlyingVfs(sqlite3_vfs* vfs);

// True when f is the shim's handle of a main database file.
bool IsCodecMainFile(sqlite3_file* f);

// The codec context of a main database file handle, or null. It stays
// valid until the file closes or a later SetContext replaces it.
CodecContext* ContextOf(sqlite3_file* f);
// Installs a new context on the shim's main database file f, freeing any
// earlier one. Runs under the attach lock (CodecLock), while no page of the
// file passes the shim.
void SetContext(sqlite3_file* f, std::unique_ptr<CodecContext> ctx);

// Reads n bytes at off of the underlying file, as stored. Returns the
// engine's result code (a short read is SQLITE_IOERR_SHORT_READ).
int ReadStored(sqlite3_file* f, void* out, int n, sqlite3_int64 off);

}  // namespace crypto::codec
