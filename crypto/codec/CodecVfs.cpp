// The shim's registration and io methods. Each open file gets the file
// object of its kind (MainDbFile, JournalFile, WalFile, TransientFile, or a
// plain ShimFile for files it leaves alone), constructed in place in the
// handle's memory; the io methods pass reads and writes to it and
// everything else to the file of the VFS under the shim.
#include "crypto/codec/CodecVfs.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "crypto/codec/JournalFile.h"
#include "crypto/codec/MainDbFile.h"
#include "crypto/codec/TransientFile.h"
#include "crypto/codec/WalFile.h"

namespace crypto::codec {
namespace {

// The handle the engine sees. The file object lives in `storage`; the VFS
// under the shim keeps its own file right after the handle. The engine
// places file handles at 8-byte boundaries, so no file object may need more.
constexpr std::size_t kFileAlign = std::max({alignof(ShimFile), alignof(MainDbFile), alignof(JournalFile),
                                             alignof(WalFile), alignof(TransientFile)});
static_assert(kFileAlign <= 8, "the engine aligns file handles to 8 bytes only");
struct ShimHandle {
  sqlite3_file base;
  ShimFile* file;  // constructed in storage while the file is open, else null
  alignas(kFileAlign) unsigned char storage[std::max(
      {sizeof(ShimFile), sizeof(MainDbFile), sizeof(JournalFile), sizeof(WalFile), sizeof(TransientFile)})];
};

// The VFS under the shim: the platform's default, or a test's in its place.
// Read at every open, delete and access. SetUnderlyingVfs changes it only
// while no other thread opens, deletes or looks for files (the tests swap
// it between connections); files already open keep the one they opened with.
sqlite3_vfs* g_real = nullptr;
// Room for a VFS put under the shim whose files carry a header of their own.
constexpr int kUnderlyingSlack = 64;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

ShimHandle* handle(sqlite3_file* f) { return reinterpret_cast<ShimHandle*>(f); }
ShimFile* fileOf(sqlite3_file* f) { return handle(f)->file; }
sqlite3_file* lower(sqlite3_file* f) { return fileOf(f)->Real(); }
sqlite3_file* lowerSlot(ShimHandle* h) { return reinterpret_cast<sqlite3_file*>(h + 1); }

// ---- io methods ----

int xClose(sqlite3_file* f) {
  ShimHandle* h = handle(f);
  sqlite3_file* real = lowerSlot(h);
  if (h->file) {
    h->file->~ShimFile();
    h->file = nullptr;
  }
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  try {
    return fileOf(f)->Read(buf, amt, off);
  } catch (const std::bad_alloc&) {
    return SQLITE_IOERR_NOMEM;
  } catch (...) {
    return SQLITE_IOERR_READ;
  }
}

int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  try {
    return fileOf(f)->Write(buf, amt, off);
  } catch (const std::bad_alloc&) {
    return SQLITE_IOERR_NOMEM;
  } catch (...) {
    return SQLITE_IOERR_WRITE;
  }
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return lower(f)->pMethods->xTruncate(lower(f), size); }
int xSync(sqlite3_file* f, int flags) { return lower(f)->pMethods->xSync(lower(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return lower(f)->pMethods->xFileSize(lower(f), size); }
int xLock(sqlite3_file* f, int lock) { return lower(f)->pMethods->xLock(lower(f), lock); }
int xUnlock(sqlite3_file* f, int lock) { return lower(f)->pMethods->xUnlock(lower(f), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return lower(f)->pMethods->xCheckReservedLock(lower(f), out);
}
int xSectorSize(sqlite3_file* f) { return lower(f)->pMethods->xSectorSize(lower(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return lower(f)->pMethods->xDeviceCharacteristics(lower(f));
}

int xFileControl(sqlite3_file* f, int op, void* arg) {
  ShimFile* file = fileOf(f);
  if (op == SQLITE_FCNTL_PRAGMA && file->Kind() == FileKind::MainDb &&
      static_cast<MainDbFile*>(file)->SwallowsPragma(static_cast<char**>(arg)))
    return SQLITE_OK;
  if (op == SQLITE_FCNTL_MMAP_SIZE) {  // pages must pass the shim: no mapping
    if (arg) *static_cast<sqlite3_int64*>(arg) = 0;
    return SQLITE_OK;
  }
  return lower(f)->pMethods->xFileControl(lower(f), op, arg);
}

int xShmMap(sqlite3_file* f, int pg, int pgsz, int extend, void volatile** pp) {
  return lower(f)->pMethods->xShmMap(lower(f), pg, pgsz, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return lower(f)->pMethods->xShmLock(lower(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { lower(f)->pMethods->xShmBarrier(lower(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return lower(f)->pMethods->xShmUnmap(lower(f), del); }

// ---- the VFS ----

// The shim's main database file that a journal or WAL of this name belongs
// to, or null.
MainDbFile* mainFileOf(sqlite3_filename name) {
  if (!name) return nullptr;
  sqlite3_file* m = sqlite3_database_file_object(name);
  if (!m || m->pMethods != &g_methods || !fileOf(m) || fileOf(m)->Kind() != FileKind::MainDb) return nullptr;
  return static_cast<MainDbFile*>(fileOf(m));
}

// Constructs the file object of the kind in the handle's storage.
ShimFile* makeFile(ShimHandle* h, FileKind kind, sqlite3_filename name) {
  sqlite3_file* real = lowerSlot(h);
  void* at = h->storage;
  switch (kind) {
    case FileKind::MainDb: return new (at) MainDbFile(real);
    case FileKind::MainJournal: return new (at) JournalFile(real, mainFileOf(name));
    case FileKind::Wal: return new (at) WalFile(real, mainFileOf(name));
    case FileKind::Transient: return new (at) TransientFile(real);
    case FileKind::Other: break;
  }
  return new (at) ShimFile(FileKind::Other, real);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  ShimHandle* h = handle(f);
  h->base.pMethods = nullptr;
  h->file = nullptr;
  sqlite3_file* real = lowerSlot(h);
  int rc = g_real->xOpen(g_real, name, real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  try {
    h->file = makeFile(h, KindOfOpen(flags), name);
  } catch (...) {
    if (real->pMethods) real->pMethods->xClose(real);
    return SQLITE_NOMEM;
  }
  f->pMethods = &g_methods;
  return SQLITE_OK;
}

// Files are deleted and looked for through the VFS under the shim, like
// they are opened.
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}

}  // namespace

FileKind KindOfOpen(int flags) {
  if (flags & SQLITE_OPEN_MAIN_DB) return FileKind::MainDb;
  if (flags & SQLITE_OPEN_MAIN_JOURNAL) return FileKind::MainJournal;
  if (flags & SQLITE_OPEN_WAL) return FileKind::Wal;
  if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
               SQLITE_OPEN_TRANSIENT_DB))
    return FileKind::Transient;
  return FileKind::Other;
}

int RegisterCodecVfs() {
  if (g_real) return SQLITE_OK;
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  if (!real) return SQLITE_ERROR;
  g_vfs = *real;
  g_vfs.iVersion = real->iVersion;
  g_vfs.szOsFile = static_cast<int>(sizeof(ShimHandle)) + real->szOsFile + kUnderlyingSlack;
  g_vfs.zName = "marrowbase";
  g_vfs.pNext = nullptr;
  g_vfs.pAppData = nullptr;
  g_vfs.xOpen = xOpen;
  g_vfs.xDelete = vfsDelete;
  g_vfs.xAccess = vfsAccess;
  g_methods = sqlite3_io_methods{};
  g_methods.iVersion = 2;  // no xFetch: every page passes the shim
  g_methods.xClose = xClose;
  g_methods.xRead = xRead;
  g_methods.xWrite = xWrite;
  g_methods.xTruncate = xTruncate;
  g_methods.xSync = xSync;
  g_methods.xFileSize = xFileSize;
  g_methods.xLock = xLock;
  g_methods.xUnlock = xUnlock;
  g_methods.xCheckReservedLock = xCheckReservedLock;
  g_methods.xFileControl = xFileControl;
  g_methods.xSectorSize = xSectorSize;
  g_methods.xDeviceCharacteristics = xDeviceCharacteristics;
  g_methods.xShmMap = xShmMap;
  g_methods.xShmLock = xShmLock;
  g_methods.xShmBarrier = xShmBarrier;
  g_methods.xShmUnmap = xShmUnmap;
  g_real = real;
  return sqlite3_vfs_register(&g_vfs, 1);
}

sqlite3_vfs* SetUnderlyingVfs(sqlite3_vfs* vfs) {
  if (!g_real || !vfs || static_cast<int>(sizeof(ShimHandle)) + vfs->szOsFile > g_vfs.szOsFile) return nullptr;
  sqlite3_vfs* old = g_real;
  g_real = vfs;
  return old;
}

namespace {
MainDbFile* mainFile(sqlite3_file* f) {
  if (!f || f->pMethods != &g_methods || fileOf(f)->Kind() != FileKind::MainDb) return nullptr;
  return static_cast<MainDbFile*>(fileOf(f));
}
}  // namespace

bool IsCodecMainFile(sqlite3_file* f) { return mainFile(f) != nullptr; }

CodecContext* ContextOf(sqlite3_file* f) {
  MainDbFile* m = mainFile(f);
  return m ? m->Context() : nullptr;
}

void SetContext(sqlite3_file* f, std::unique_ptr<CodecContext> ctx) {
  if (MainDbFile* m = mainFile(f)) m->SetContext(std::move(ctx));
}

int ReadStored(sqlite3_file* f, void* out, int n, sqlite3_int64 off) {
  return fileOf(f)->RawRead(out, n, off);
}

}  // namespace crypto::codec
