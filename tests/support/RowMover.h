// Another connection that moves rows 1, 2, 3, ... of t to the table's end
// (UPDATE t SET id = id + 2000000 WHERE id = ?, one commit each) until
// stopped: a writer committing while a test reads every row.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "support/RawDb.h"

namespace testsupport {

class RowMover {
public:
  // Returns once the first 100 rows have moved.
  RowMover(const std::string& path, int rows) : m_thread([this, path, rows] { run(path, rows); }) {
    while (m_moved.load() < 100 && !m_failed.load()) std::this_thread::yield();
  }
  ~RowMover() { stop(); }
  RowMover(const RowMover&) = delete;
  RowMover& operator=(const RowMover&) = delete;

  int moved() const noexcept { return m_moved.load(); }
  bool failed() const noexcept { return m_failed.load(); }
  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

private:
  void run(const std::string& path, int rows) {
    RawDb db(path);
    sqlite3_busy_timeout(db.get(), 5000);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "UPDATE t SET id = id + 2000000 WHERE id = ?", -1, &raw, nullptr);
    dbaccess::StmtHandle st(raw);
    for (int id = 1; !m_stop.load() && id <= rows; ++id) {
      sqlite3_bind_int(st.get(), 1, id);
      if (sqlite3_step(st.get()) != SQLITE_DONE) m_failed = true;
      sqlite3_reset(st.get());
      ++m_moved;
    }
  }

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_failed{false};
  std::atomic<int> m_moved{0};
  std::thread m_thread;
};

}  // namespace testsupport
