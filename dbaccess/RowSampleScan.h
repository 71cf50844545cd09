// One pass over a rowid table in row-identifier order that counts its rows
// and samples the row identifier of every period-th row (position 0,
// period, 2 * period, ...), run in steps of bounded time so that a caller
// can show progress and stop between them.
//
// The pass walks the table's leaf pages in the engine unit
// (mbRowSampleStep), adding up their cells as COUNT(*) does and reading only
// the sampled row identifiers; nothing stays open between steps. Where the
// engine refuses that walk (the schema this connection knows is not the
// file's), the pass starts over with a statement over the row identifiers
// that counts inside the engine (MB_ROW_SAMPLE lets every period-th row
// through), which stays open until the pass ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "dbaccess/SqlFunctions.h"
#include "dbaccess/Statement.h"

namespace dbaccess {

class RowSampleScan {
public:
  struct Sample {
    std::int64_t position;
    std::int64_t rowid;
  };

  RowSampleScan() = default;
  RowSampleScan(const RowSampleScan&) = delete;
  RowSampleScan& operator=(const RowSampleScan&) = delete;

  // Starts a pass over table of database schema on db (dropping one under
  // way); rowidName reaches the table's row identifier.
  void Start(sqlite3* db, const std::string& schema, const std::string& table, const std::string& rowidName,
             std::int64_t period);
  // Runs the pass until about `until`; true while rows remain. Raises the
  // engine's error (the pass is then dropped).
  bool Step(std::chrono::steady_clock::time_point until);
  // Drops a pass under way.
  void Abort() noexcept;
  bool UnderWay() const noexcept { return m_underWay; }

  // Rows counted so far; all of them once Step returned false.
  std::int64_t Counted() const noexcept { return m_byPages ? m_counted : m_sampler.rows; }
  // The samples of a completed pass, handed over once.
  std::vector<Sample> TakeSamples() noexcept;

private:
  static void addSample(void* self, std::int64_t position, std::int64_t rowid) noexcept;
  bool stepByPages(std::chrono::steady_clock::time_point until);
  bool stepByStatement(std::chrono::steady_clock::time_point until);
  void startStatement();

  sqlite3* m_db = nullptr;
  std::string m_schema;
  std::string m_table;
  std::string m_rowid;  // quoted
  std::int64_t m_period = 1;
  bool m_underWay = false;
  bool m_byPages = false;
  std::int64_t m_counted = 0;
  std::int64_t m_lastRowid = 0;
  Statement m_build;
  RowSampler m_sampler;
  std::vector<Sample> m_samples;
};

}  // namespace dbaccess
