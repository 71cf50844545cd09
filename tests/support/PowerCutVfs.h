// A test VFS put under the codec's shim that simulates a power cut. Every
// write to a database, journal or WAL file since that file's last sync is
// pending: it reaches the file at once (so reads see it), and the file's
// content as of the last sync is kept beside it. At a chosen event (a write,
// a truncation or a deletion of such a file, counted from 1) the power goes
// before the event happens: the pending writes of every file are dropped,
// or some of them are kept and one more torn at a 512-byte boundary, and the
// files are left as the disk would hold them. From then on the file system
// refuses everything. Deletions are taken as durable at once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "crypto/codec/CodecVfs.h"
#include "engine/Engine.h"
#include "support/PassThroughVfs.h"

namespace testsupport {

class PowerCutVfs {
public:
  // What the disk keeps of the pending writes at the cut.
  enum class Loss { DropAll, KeepSome, KeepSomeTearOne };

  PowerCutVfs() {
    s_self = this;
    passThroughMethods<File>(m_methods);
    m_lower = putUnderShim<File>(m_vfs, "powercut", xOpen);
    m_vfs.xDelete = xDelete;
    m_vfs.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* out) {
      if (s_self->m_dead) return SQLITE_IOERR_ACCESS;
      return s_self->m_lower->xAccess(s_self->m_lower, n, fl, out);
    };
    m_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      if (s_self->m_dead) return SQLITE_IOERR_READ;
      return low(f)->pMethods->xRead(low(f), b, n, o);
    };
    m_methods.xWrite = xWrite;
    m_methods.xTruncate = xTruncate;
    m_methods.xSync = xSync;
    m_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
      if (s_self->m_dead) return SQLITE_IOERR_FSTAT;
      return low(f)->pMethods->xFileSize(low(f), s);
    };
  }
  // Every file opened under it must be closed first.
  ~PowerCutVfs() {
    crypto::codec::SetUnderlyingVfs(m_lower);
    s_self = nullptr;
  }
  PowerCutVfs(const PowerCutVfs&) = delete;
  PowerCutVfs& operator=(const PowerCutVfs&) = delete;

  // Cuts the power at event `at` (0: never); seed picks the kept writes.
  void arm(long at, Loss loss, unsigned seed) {
    m_at = at;
    m_loss = loss;
    m_seed = seed * 2654435761u + 1;
  }
  long events() const { return m_events; }
  bool cut() const { return m_dead; }

private:
  struct File {
    sqlite3_file base;
    sqlite3_file* lower;
    int path;  // index into m_paths, or -1 when not tracked
  };
  struct Op {
    sqlite3_int64 off;
    std::string data;  // empty with truncate
    bool truncate;
  };
  struct Pending {
    std::string synced;  // the content at the last sync
    std::vector<Op> ops;
  };

  static sqlite3_file* low(sqlite3_file* f) { return reinterpret_cast<File*>(f)->lower; }
  static int pathOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->path; }

  static std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  unsigned next() {
    m_seed = m_seed * 1103515245u + 12345u;
    return m_seed >> 16;
  }

  // Counts an event; true when the power goes now (or went before).
  bool event() {
    if (m_dead) return true;
    if (++m_events != m_at) return false;
    powerCut();
    return true;
  }

  void powerCut() {
    m_dead = true;
    for (auto& [path, p] : m_pending) {
      std::string content = p.synced;
      int torn = m_loss == Loss::KeepSomeTearOne ? static_cast<int>(next() % (p.ops.size() + 1)) : -1;
      for (std::size_t i = 0; i < p.ops.size(); ++i) {
        const Op& op = p.ops[i];
        std::string data = op.data;
        const bool kept = m_loss != Loss::DropAll && next() % 2 == 0;
        if (static_cast<int>(i) == torn && !kept && !op.truncate) {
          data.resize(data.size() / 2 / 512 * 512);  // the first sectors only
        } else if (!kept) {
          continue;
        }
        if (op.truncate) {
          content.resize(static_cast<std::size_t>(op.off));
          continue;
        }
        const auto end = static_cast<std::size_t>(op.off) + data.size();
        if (content.size() < end) content.resize(end, '\0');
        content.replace(static_cast<std::size_t>(op.off), data.size(), data);
      }
      const std::filesystem::path file(m_paths[static_cast<std::size_t>(path)]);
      std::error_code ec;
      if (!std::filesystem::exists(file, ec)) continue;  // deleted since
      {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        if (!out.write(content.data(), static_cast<std::streamsize>(content.size())).flush()) std::abort();
      }
      std::filesystem::resize_file(file, content.size(), ec);
      if (ec) std::abort();
    }
    m_pending.clear();
  }

  // The pending state of a tracked file about to change.
  Pending& pending(int path) {
    auto it = m_pending.find(path);
    if (it == m_pending.end())
      it = m_pending.emplace(path, Pending{readAll(m_paths[static_cast<std::size_t>(path)]), {}}).first;
    return it->second;
  }

  static int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    PowerCutVfs& v = *s_self;
    File* p = reinterpret_cast<File*>(f);
    f->pMethods = nullptr;
    if (v.m_dead) return SQLITE_CANTOPEN;
    p->lower = reinterpret_cast<sqlite3_file*>(p + 1);
    p->path = -1;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) {
      std::string path(name);
      auto it = std::find(v.m_paths.begin(), v.m_paths.end(), path);
      if (it == v.m_paths.end()) it = v.m_paths.insert(v.m_paths.end(), path);
      p->path = static_cast<int>(it - v.m_paths.begin());
    }
    int rc = v.m_lower->xOpen(v.m_lower, name, p->lower, flags, out);
    if (rc == SQLITE_OK) f->pMethods = &v.m_methods;
    return rc;
  }
  static int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    PowerCutVfs& v = *s_self;
    auto it = std::find(v.m_paths.begin(), v.m_paths.end(), std::string(name));
    if (it != v.m_paths.end()) {
      if (v.event()) return SQLITE_IOERR_DELETE;
      v.m_pending.erase(static_cast<int>(it - v.m_paths.begin()));
    } else if (v.m_dead) {
      return SQLITE_IOERR_DELETE;
    }
    (void)syncDir;  // simulated like the syncs
    return v.m_lower->xDelete(v.m_lower, name, 0);
  }
  static int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    PowerCutVfs& v = *s_self;
    const int path = pathOf(f);
    if (path < 0) {
      if (v.m_dead) return SQLITE_IOERR_WRITE;
    } else {
      if (v.event()) return SQLITE_IOERR_WRITE;
      v.pending(path).ops.push_back(Op{o, std::string(static_cast<const char*>(b), static_cast<std::size_t>(n)), false});
    }
    return low(f)->pMethods->xWrite(low(f), b, n, o);
  }
  static int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    PowerCutVfs& v = *s_self;
    const int path = pathOf(f);
    if (path < 0) {
      if (v.m_dead) return SQLITE_IOERR_TRUNCATE;
    } else {
      if (v.event()) return SQLITE_IOERR_TRUNCATE;
      v.pending(path).ops.push_back(Op{size, {}, true});
    }
    return low(f)->pMethods->xTruncate(low(f), size);
  }
  static int xSync(sqlite3_file* f, int flags) {
    PowerCutVfs& v = *s_self;
    (void)flags;  // the disk is simulated: nothing needs to reach it really
    if (v.m_dead) return SQLITE_IOERR_FSYNC;
    if (pathOf(f) >= 0) v.m_pending.erase(pathOf(f));
    return SQLITE_OK;
  }

  static inline PowerCutVfs* s_self = nullptr;
  sqlite3_vfs* m_lower;
  sqlite3_vfs m_vfs;
  sqlite3_io_methods m_methods;
  std::vector<std::string> m_paths;
  std::map<int, Pending> m_pending;
  long m_at = 0;
  long m_events = 0;
  Loss m_loss = Loss::DropAll;
  unsigned m_seed = 1;
  bool m_dead = false;
};

}  // namespace testsupport
