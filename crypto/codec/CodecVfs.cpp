// The shim's file methods. The engine's I/O patterns it relies on:
//  - main database: whole pages at (pgno-1)*P. A 100-byte read at offset 0
//    during open and 16 bytes at offset 24 at each read transaction touch
//    only plain header bytes and pass raw. A short read is a zero-filled
//    page: it is not decrypted. No memory-mapped reads (io_methods v2).
//  - rollback journal: headers at sector-aligned offsets; a record is a
//    4-byte page number at off, the P-byte page at off+4 (never
//    sector-aligned) and a 4-byte checksum that adds every 200th byte of the
//    image from P-200 down. Records hold the stored image of the page, read
//    from the database file when the engine journals it, and the checksum is
//    moved by the difference between the two images, so that it is the
//    engine's checksum over the stored image. Reading a record back, the
//    shim decrypts it and moves the checksum the other way, so a torn record
//    still fails the engine's check.
//  - WAL: a 32-byte header, then frames of a 24-byte header and a P-byte
//    page. Frame checksums chain over the stored images: after each page
//    write the shim recomputes the frame's checksum from the stored page.
//    Whole-frame reads (recovery, checksum rewrites) pass raw; P-byte reads
//    at frame+24 are page reads and are decrypted.
#include "crypto/codec/CodecVfs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "crypto/codec/CodecContext.h"
#include "crypto/codec/TransientCipher.h"

namespace crypto::codec {
namespace {

enum class Kind { MainDb, MainJournal, Wal, Transient, Other };

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;
  Kind kind;
  ShimFile* main;  // journal and WAL: the main database's handle, or null
  CodecContext* ctx;  // main database: the codec context, or null
  TransientCipher* transient;
  std::vector<std::uint8_t>* scratch;
  // rollback journal
  sqlite3_int64 pgnoOff;  // offset and value of the last 4-byte write
  std::uint32_t pgno;
  sqlite3_int64 cksumOff;  // where the checksum of the last record goes
  std::uint32_t cksumDelta;
  bool cksumPending;
  sqlite3_int64 readCksumOff;  // the same for reading records back
  std::uint32_t readDelta;
  bool readPending;
  bool mayBeHot;  // existed with content when opened, not written since
  bool keyChecked;
};

sqlite3_vfs* g_real = nullptr;
// Room for a VFS put under the shim whose files carry a header of their own.
constexpr int kUnderlyingSlack = 64;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
sqlite3_file* lower(sqlite3_file* f) { return shim(f)->real; }

std::uint32_t get4(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
void put4(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

int rawRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  return f->pMethods->xRead(f, buf, amt, off);
}
int rawWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  return f->pMethods->xWrite(f, buf, amt, off);
}

// The context of the database a journal or WAL belongs to.
CodecContext* ownerContext(ShimFile* p) { return p->main ? p->main->ctx : nullptr; }

// A whole page of the main database: the engine reads and writes nothing
// else of this size and alignment there.
bool isPage(int amt, sqlite3_int64 off) {
  return amt >= 512 && amt <= 65536 && (amt & (amt - 1)) == 0 && off % amt == 0;
}

// The engine's journal checksum over an image, less its random start value.
std::uint32_t journalSum(const std::uint8_t* data, int pageSize) {
  std::uint32_t s = 0;
  for (int i = pageSize - 200; i > 0; i -= 200) s += data[i];
  return s;
}

std::uint8_t* scratchOf(ShimFile* p, std::size_t n) {
  if (p->scratch->size() < n) p->scratch->resize(n);
  return p->scratch->data();
}

// ---- main database ----

int mainRead(ShimFile* p, void* buf, int amt, sqlite3_int64 off) {
  int rc = rawRead(p->real, buf, amt, off);
  CodecContext* ctx = p->ctx;
  if (rc != SQLITE_OK || !ctx || !isPage(amt, off)) return rc;
  if (amt != ctx->PageSize) ctx->SetPageSize(amt);
  const auto pgno = static_cast<std::uint32_t>(off / amt + 1);
  return ctx->PageHook(static_cast<std::uint8_t*>(buf), pgno, CodecContext::kPageRead) ? SQLITE_OK
                                                                                      : SQLITE_IOERR_DATA;
}

int mainWrite(ShimFile* p, const void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = p->ctx;
  if (!ctx || !isPage(amt, off)) return rawWrite(p->real, buf, amt, off);
  if (amt != ctx->PageSize) ctx->SetPageSize(amt);
  const auto pgno = static_cast<std::uint32_t>(off / amt + 1);
  auto& moved = ctx->LastMoved;
  if (moved.valid && moved.pgno == pgno && moved.plain.size() == static_cast<std::size_t>(amt) &&
      std::memcmp(moved.plain.data(), buf, static_cast<std::size_t>(amt)) == 0) {
    // A page the engine moves back from a journal or the WAL: as stored.
    moved.valid = false;
    ctx->MarkWritten(pgno, false);
    return rawWrite(p->real, moved.stored.data(), amt, off);
  }
  const std::uint8_t* enc =
      ctx->PageHook(static_cast<std::uint8_t*>(const_cast<void*>(buf)), pgno, CodecContext::kPageWrite);
  if (!enc) return SQLITE_IOERR_WRITE;
  ctx->MarkWritten(pgno, ctx->WriteKey.HasKey());
  return rawWrite(p->real, enc, amt, off);
}

// Remembers a page image read back from a journal or the WAL.
void rememberMoved(CodecContext* ctx, std::uint32_t pgno, const std::uint8_t* plain,
                   const std::uint8_t* stored, int n) {
  auto& m = ctx->LastMoved;
  m.plain.assign(plain, plain + n);
  m.stored.assign(stored, stored + n);
  m.pgno = pgno;
  m.valid = true;
}

// ---- rollback journal ----

// Before a journal left by another run is played back, the opener's key
// must read the database: otherwise a wrong password would roll the file
// back through a wrong decryption (undetectable in the counter and block
// modes) or truncate it. The check decrypts page 1 as it stood before the
// interrupted transaction (its journal record, else the database's page 1)
// and, where the mode cannot verify, tests that the b-tree header and the
// writer's version number are plausible. It runs at the first read of such
// a journal, before the engine has changed anything.
bool page1BeforeTransaction(ShimFile* p, CodecContext* ctx, std::uint8_t* page) {
  const int ps = ctx->PageSize;
  static const std::uint8_t kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::uint8_t hdr[28];
  sqlite3_int64 size = 0;
  p->real->pMethods->xFileSize(p->real, &size);
  if (rawRead(p->real, hdr, 28, 0) == SQLITE_OK && std::memcmp(hdr, kMagic, 8) == 0 &&
      get4(hdr + 24) == static_cast<std::uint32_t>(ps)) {
    for (sqlite3_int64 off = get4(hdr + 20); off > 0 && off + 8 + ps <= size; off += ps + 8) {
      std::uint8_t pg[4];
      if (rawRead(p->real, pg, 4, off) != SQLITE_OK) break;
      if (get4(pg) == 1) return rawRead(p->real, page, ps, off + 4) == SQLITE_OK;
    }
  }
  return rawRead(p->main->real, page, ps, 0) == SQLITE_OK;
}

bool openerKeyReadsDatabase(ShimFile* p, CodecContext* ctx) {
  if (!ctx->ReadKey.HasKey()) return true;
  std::uint8_t* page = scratchOf(p, static_cast<std::size_t>(ctx->PageSize));
  if (!page1BeforeTransaction(p, ctx, page)) return true;  // no page 1: nothing to protect
  if (!ctx->DecryptPageWith(ctx->ReadKey, page, 1)) return false;
  const std::uint32_t version = get4(page + 96);
  const bool plausible =
      version >= 3000000 && version <= 3999999 && (page[100] == 0x0D || page[100] == 0x05);
  if (!plausible)
    ctx->SetCodecError("Invalid password is specified or DB is corrupted", kCodecErrorPassword);
  return plausible;
}

int journalRead(ShimFile* p, void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = ownerContext(p);
  if (ctx && p->mayBeHot && !p->keyChecked) {
    p->keyChecked = true;
    if (!openerKeyReadsDatabase(p, ctx)) return SQLITE_IOERR_DATA;
  }
  int rc = rawRead(p->real, buf, amt, off);
  if (rc != SQLITE_OK || !ctx) return rc;
  auto* data = static_cast<std::uint8_t*>(buf);
  if (amt == 4 && p->readPending && off == p->readCksumOff) {
    put4(data, get4(data) + p->readDelta);
    p->readPending = false;
    return rc;
  }
  if (amt != ctx->PageSize || off % 512 == 0 || off < 4) return rc;
  std::uint8_t pg[4];
  rc = rawRead(p->real, pg, 4, off - 4);
  if (rc != SQLITE_OK) return rc;
  const std::uint32_t pgno = get4(pg);
  std::uint8_t* stored = scratchOf(p, static_cast<std::size_t>(amt));
  std::memcpy(stored, data, static_cast<std::size_t>(amt));
  std::uint32_t delta = 0;
  if (ctx->DecryptPageWith(ctx->ReadKey, data, pgno)) {
    delta = journalSum(data, amt) - journalSum(stored, amt);
  } else {
    // Not readable with this key: the engine gets the image as stored, with
    // its own checksum, and moves it back unchanged.
    std::memcpy(data, stored, static_cast<std::size_t>(amt));
  }
  p->readCksumOff = off + amt;
  p->readDelta = delta;
  p->readPending = true;
  rememberMoved(ctx, pgno, data, stored, amt);
  return SQLITE_OK;
}

int journalWrite(ShimFile* p, const void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = ownerContext(p);
  p->mayBeHot = false;
  if (!ctx) return rawWrite(p->real, buf, amt, off);
  const auto* data = static_cast<const std::uint8_t*>(buf);
  if (amt == 4) {
    if (p->cksumPending && off == p->cksumOff) {
      std::uint8_t v[4];
      put4(v, get4(data) + p->cksumDelta);
      p->cksumPending = false;
      return rawWrite(p->real, v, 4, off);
    }
    p->pgnoOff = off;
    p->pgno = get4(data);
    return rawWrite(p->real, buf, amt, off);
  }
  if (amt != ctx->PageSize || off % 512 == 0 || p->pgnoOff + 4 != off)
    return rawWrite(p->real, buf, amt, off);

  // A journal record: the page as stored in the database file.
  ctx->LastMoved.valid = false;
  const std::uint32_t pgno = p->pgno;
  std::uint8_t* stored = scratchOf(p, static_cast<std::size_t>(amt));
  int rc = rawRead(p->main->real, stored, amt, static_cast<sqlite3_int64>(pgno - 1) * amt);
  if (rc != SQLITE_OK) {
    // Not in the file as a whole page: store it as the current key writes
    // it for reading back (the read key of the file).
    if (!ctx->EncryptPageWith(ctx->ReadKey, data, pgno, stored)) return SQLITE_IOERR_WRITE;
  }
  p->cksumDelta = journalSum(stored, amt) - journalSum(data, amt);
  p->cksumOff = off + amt;
  p->cksumPending = true;
  return rawWrite(p->real, stored, amt, off);
}

// ---- WAL ----

// Recomputes the checksum of the frame at frameOff over its first 8 header
// bytes (frame, as on disk) and its stored page, chained from the previous
// frame (or the WAL header).
int fixFrameChecksum(ShimFile* p, sqlite3_int64 frameOff, const std::uint8_t* frame,
                     const std::uint8_t* page, int ps) {
  std::uint8_t magic[4], prev[8];
  int rc = rawRead(p->real, magic, 4, 0);
  if (rc == SQLITE_OK) rc = rawRead(p->real, prev, 8, frameOff == 32 ? 24 : frameOff - (ps + 24) + 16);
  if (rc != SQLITE_OK) return rc;
  const bool bigEndian = (get4(magic) & 1) != 0;
  std::uint32_t s1 = get4(prev), s2 = get4(prev + 4);
  auto word = [&](const std::uint8_t* w) {
    return bigEndian ? get4(w)
                     : (std::uint32_t(w[0]) | (std::uint32_t(w[1]) << 8) | (std::uint32_t(w[2]) << 16) |
                        (std::uint32_t(w[3]) << 24));
  };
  auto sum = [&](const std::uint8_t* d, int n) {
    for (int i = 0; i < n; i += 8) {
      s1 += word(d + i) + s2;
      s2 += word(d + i + 4) + s1;
    }
  };
  sum(frame, 8);
  sum(page, ps);
  std::uint8_t out[8];
  put4(out, s1);
  put4(out + 4, s2);
  return rawWrite(p->real, out, 8, frameOff + 16);
}

bool isWalPage(CodecContext* ctx, int amt, sqlite3_int64 off) {
  const sqlite3_int64 frame = ctx->PageSize + 24;
  return amt == ctx->PageSize && off >= 56 && (off - 56) % frame == 0;
}

int walRead(ShimFile* p, void* buf, int amt, sqlite3_int64 off) {
  int rc = rawRead(p->real, buf, amt, off);
  CodecContext* ctx = ownerContext(p);
  if (rc != SQLITE_OK || !ctx || !isWalPage(ctx, amt, off)) return rc;
  std::uint8_t pg[4];
  rc = rawRead(p->real, pg, 4, off - 24);
  if (rc != SQLITE_OK) return rc;
  const std::uint32_t pgno = get4(pg);
  auto* data = static_cast<std::uint8_t*>(buf);
  std::uint8_t* stored = scratchOf(p, static_cast<std::size_t>(amt));
  std::memcpy(stored, data, static_cast<std::size_t>(amt));
  if (!ctx->PageHook(data, pgno, CodecContext::kPageRead)) return SQLITE_IOERR_DATA;
  rememberMoved(ctx, pgno, data, stored, amt);  // a checkpoint writes it next
  return SQLITE_OK;
}

int walWrite(ShimFile* p, const void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = ownerContext(p);
  if (!ctx || !isWalPage(ctx, amt, off)) return rawWrite(p->real, buf, amt, off);
  std::uint8_t frame[8];  // page number and commit size
  int rc = rawRead(p->real, frame, 8, off - 24);
  if (rc != SQLITE_OK) return rc;
  const std::uint32_t pgno = get4(frame);
  const std::uint8_t* enc =
      ctx->PageHook(static_cast<std::uint8_t*>(const_cast<void*>(buf)), pgno, CodecContext::kPageWrite);
  if (!enc) return SQLITE_IOERR_WRITE;
  ctx->MarkWritten(pgno, ctx->WriteKey.HasKey());
  rc = rawWrite(p->real, enc, amt, off);
  if (rc == SQLITE_OK) rc = fixFrameChecksum(p, off - 24, frame, enc, amt);
  return rc;
}

// ---- transient files ----

int transientRead(ShimFile* p, void* buf, int amt, sqlite3_int64 off) {
  int rc = rawRead(p->real, buf, amt, off);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  sqlite3_int64 size = 0;
  p->real->pMethods->xFileSize(p->real, &size);
  sqlite3_int64 n = size > off ? std::min<sqlite3_int64>(amt, size - off) : 0;
  p->transient->Apply(static_cast<std::uint8_t*>(buf), n, off);
  return rc;
}

int transientWrite(ShimFile* p, const void* buf, int amt, sqlite3_int64 off) {
  std::uint8_t* tmp = scratchOf(p, static_cast<std::size_t>(amt));
  std::memcpy(tmp, buf, static_cast<std::size_t>(amt));
  p->transient->Apply(tmp, amt, off);
  return rawWrite(p->real, tmp, amt, off);
}

// ---- io methods ----

int xClose(sqlite3_file* f) {
  ShimFile* p = shim(f);
  delete p->ctx;
  delete p->transient;
  delete p->scratch;
  p->ctx = nullptr;
  p->transient = nullptr;
  p->scratch = nullptr;
  return p->real->pMethods ? p->real->pMethods->xClose(p->real) : SQLITE_OK;
}

int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  ShimFile* p = shim(f);
  try {
    switch (p->kind) {
      case Kind::MainDb: return mainRead(p, buf, amt, off);
      case Kind::MainJournal: return journalRead(p, buf, amt, off);
      case Kind::Wal: return walRead(p, buf, amt, off);
      case Kind::Transient: return transientRead(p, buf, amt, off);
      case Kind::Other: break;
    }
    return rawRead(p->real, buf, amt, off);
  } catch (const std::bad_alloc&) {
    return SQLITE_IOERR_NOMEM;
  } catch (...) {
    return SQLITE_IOERR_READ;
  }
}

int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  ShimFile* p = shim(f);
  try {
    switch (p->kind) {
      case Kind::MainDb: return mainWrite(p, buf, amt, off);
      case Kind::MainJournal: return journalWrite(p, buf, amt, off);
      case Kind::Wal: return walWrite(p, buf, amt, off);
      case Kind::Transient: return transientWrite(p, buf, amt, off);
      case Kind::Other: break;
    }
    return rawWrite(p->real, buf, amt, off);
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

bool pragmaIs(const char* name, const char* want) { return name && sqlite3_stricmp(name, want) == 0; }

int xFileControl(sqlite3_file* f, int op, void* arg) {
  ShimFile* p = shim(f);
  if (op == SQLITE_FCNTL_PRAGMA && p->kind == Kind::MainDb) {
    char** a = static_cast<char**>(arg);
    // No PRAGMA keys or re-keys a database: keying goes through the key and
    // re-key calls alone.
    for (const char* k : {"key", "rekey", "hexkey", "hexrekey", "textkey", "textrekey"})
      if (pragmaIs(a[1], k)) return SQLITE_OK;
    // The page size of an encrypted file with content never changes.
    if (pragmaIs(a[1], "page_size") && a[2] && p->ctx && p->ctx->ReadKey.HasKey()) {
      sqlite3_int64 size = 0;
      p->real->pMethods->xFileSize(p->real, &size);
      if (size > 0) return SQLITE_OK;
    }
  }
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

Kind kindOf(int flags) {
  if (flags & SQLITE_OPEN_MAIN_DB) return Kind::MainDb;
  if (flags & SQLITE_OPEN_MAIN_JOURNAL) return Kind::MainJournal;
  if (flags & SQLITE_OPEN_WAL) return Kind::Wal;
  if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
               SQLITE_OPEN_TRANSIENT_DB))
    return Kind::Transient;
  return Kind::Other;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  ShimFile* p = shim(f);
  std::memset(p, 0, sizeof *p);
  p->real = reinterpret_cast<sqlite3_file*>(p + 1);
  int rc = g_real->xOpen(g_real, name, p->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  try {
    p->kind = kindOf(flags);
    p->scratch = new std::vector<std::uint8_t>();
    if (p->kind == Kind::Transient) p->transient = new TransientCipher();
    if ((p->kind == Kind::MainJournal || p->kind == Kind::Wal) && name) {
      sqlite3_file* m = sqlite3_database_file_object(name);
      if (m && m->pMethods == &g_methods) p->main = shim(m);
    }
    if (p->kind == Kind::MainJournal) {
      sqlite3_int64 size = 0;
      p->real->pMethods->xFileSize(p->real, &size);
      p->mayBeHot = size > 0;
    }
  } catch (...) {
    delete p->scratch;
    p->real->pMethods->xClose(p->real);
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

int RegisterCodecVfs() {
  if (g_real) return SQLITE_OK;
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  if (!real) return SQLITE_ERROR;
  g_vfs = *real;
  g_vfs.iVersion = real->iVersion;
  g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile + kUnderlyingSlack;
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
  if (!g_real || !vfs || static_cast<int>(sizeof(ShimFile)) + vfs->szOsFile > g_vfs.szOsFile)
    return nullptr;
  sqlite3_vfs* old = g_real;
  g_real = vfs;
  return old;
}

bool IsCodecMainFile(sqlite3_file* f) {
  return f && f->pMethods == &g_methods && shim(f)->kind == Kind::MainDb;
}

CodecContext* ContextOf(sqlite3_file* f) { return IsCodecMainFile(f) ? shim(f)->ctx : nullptr; }

void SetContext(sqlite3_file* f, CodecContext* ctx) {
  ShimFile* p = shim(f);
  if (p->ctx != ctx) delete p->ctx;
  p->ctx = ctx;
}

int ReadStored(sqlite3_file* f, void* out, int n, sqlite3_int64 off) {
  return rawRead(lower(f), out, n, off);
}

}  // namespace crypto::codec
