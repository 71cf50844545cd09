// A test VFS put under the codec's shim that counts writes to database and
// journal files and, at a chosen write, fails it (one write, or every write
// from then on, as a full disk) or kills the process. The chosen write may
// be counted among the main database file's writes alone: a failed write
// there leaves the engine's pager in its error state, and the rollback
// then waits for the connection's next use.
#pragma once

#include <cstdlib>
#include <cstring>

#include "crypto/codec/CodecVfs.h"
#include "engine/Engine.h"
#include "support/KilledChild.h"
#include "support/PassThroughVfs.h"

namespace testsupport {

class FaultVfs {
public:
  enum class Mode { Count, FailOnce, FailFrom, Kill };
  enum class Files { DatabaseAndJournal, Database };

  FaultVfs() {
    s_self = this;
    passThroughMethods<File>(m_methods);
    m_methods.xWrite = xWrite;
    m_lower = putUnderShim<File>(m_vfs, "fault", xOpen);
  }
  ~FaultVfs() {
    crypto::codec::SetUnderlyingVfs(m_lower);
    s_self = nullptr;
  }
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Acts at write number `at` (counted from 1) of the main database and its
  // journal or WAL, or of the main database alone.
  void arm(Mode mode, long at, Files files = Files::DatabaseAndJournal) {
    m_mode = mode;
    m_at = at;
    m_files = files;
    m_writes = 0;
    m_databaseWrites = 0;
  }
  // Writes since arm: to the main database and its journal or WAL / to the
  // main database alone.
  long writes() const { return m_writes; }
  long databaseWrites() const { return m_databaseWrites; }

private:
  struct File {
    sqlite3_file base;
    sqlite3_file* lower;
    bool counted;
    bool database;
  };
  static sqlite3_file* low(sqlite3_file* f) { return reinterpret_cast<File*>(f)->lower; }

  static int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    File* p = reinterpret_cast<File*>(f);
    p->lower = reinterpret_cast<sqlite3_file*>(p + 1);
    p->counted = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    p->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    int rc = s_self->m_lower->xOpen(s_self->m_lower, name, p->lower, flags, out);
    f->pMethods = rc == SQLITE_OK ? &s_self->m_methods : nullptr;
    return rc;
  }
  static int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    FaultVfs& v = *s_self;
    const File* file = reinterpret_cast<File*>(f);
    if (file->counted) {
      ++v.m_writes;
      if (file->database) ++v.m_databaseWrites;
      const long k = v.m_files == Files::Database ? (file->database ? v.m_databaseWrites : 0) : v.m_writes;
      if (v.m_mode == Mode::Kill && k == v.m_at) KillThisProcess();
      if ((v.m_mode == Mode::FailOnce && k == v.m_at) || (v.m_mode == Mode::FailFrom && k >= v.m_at))
        return SQLITE_FULL;
    }
    return low(f)->pMethods->xWrite(low(f), b, n, o);
  }

  static inline FaultVfs* s_self = nullptr;
  sqlite3_vfs* m_lower;
  sqlite3_vfs m_vfs;
  sqlite3_io_methods m_methods;
  Mode m_mode = Mode::Count;
  long m_at = 0;
  Files m_files = Files::DatabaseAndJournal;
  long m_writes = 0;
  long m_databaseWrites = 0;
};

}  // namespace testsupport
