// A test VFS put under the codec's shim that looks for given byte strings
// in everything written to any file (databases, journals, WALs, temporary
// files), so that a test can show where a text reached the disk, even in a
// journal that was deleted afterwards.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "support/PassThroughVfs.h"

namespace testsupport {

class RecordingVfs {
public:
  struct Hit {
    std::string file;  // the name the engine opened, "<temporary>" for unnamed files
    std::string needle;
  };

  explicit RecordingVfs(std::vector<std::string> needles) : m_needles(std::move(needles)) {
    s_self = this;
    passThroughMethods<File>(m_methods);
    m_methods.xWrite = xWrite;
    m_lower = putUnderShim<File>(m_vfs, "recording", xOpen);
  }
  ~RecordingVfs() {
    crypto::codec::SetUnderlyingVfs(m_lower);
    s_self = nullptr;
  }
  RecordingVfs(const RecordingVfs&) = delete;
  RecordingVfs& operator=(const RecordingVfs&) = delete;

  // Every (file, needle) pair found, once each.
  std::vector<Hit> hits() const {
    std::vector<Hit> out;
    for (const auto& [file, needle] : m_hits) out.push_back({file, needle});
    return out;
  }
  // The names of all files written to.
  const std::set<std::string>& written() const { return m_written; }

private:
  struct File {
    sqlite3_file base;
    sqlite3_file* lower;
    std::size_t name;  // index into m_names
  };

  static int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    File* p = reinterpret_cast<File*>(f);
    p->lower = reinterpret_cast<sqlite3_file*>(p + 1);
    p->name = s_self->m_names.size();
    s_self->m_names.push_back(name ? name : "<temporary>");
    int rc = s_self->m_lower->xOpen(s_self->m_lower, name, p->lower, flags, out);
    f->pMethods = rc == SQLITE_OK ? &s_self->m_methods : nullptr;
    return rc;
  }

  static int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    File* p = reinterpret_cast<File*>(f);
    const std::string& name = s_self->m_names[p->name];
    s_self->m_written.insert(name);
    std::string_view data(static_cast<const char*>(buf), static_cast<std::size_t>(n));
    for (const auto& needle : s_self->m_needles)
      if (data.find(needle) != std::string_view::npos) s_self->m_hits.insert({name, needle});
    return p->lower->pMethods->xWrite(p->lower, buf, n, off);
  }

  static inline RecordingVfs* s_self = nullptr;
  std::vector<std::string> m_needles;
  std::vector<std::string> m_names;
  std::set<std::pair<std::string, std::string>> m_hits;
  std::set<std::string> m_written;
  sqlite3_vfs* m_lower = nullptr;
  sqlite3_vfs m_vfs{};
  sqlite3_io_methods m_methods{};
};

}  // namespace testsupport
