#include "dbaccess/RowSampleScan.h"

#include "dbaccess/NameEncoding.h"

namespace dbaccess {

void RowSampleScan::Start(sqlite3* db, const std::string& schema, const std::string& table,
                          const std::string& rowidName, std::int64_t period) {
  Abort();
  m_db = db;
  m_schema = schema;
  m_table = table;
  m_rowid = QuoteIdentifier(rowidName);
  m_period = period;
  m_underWay = true;
  m_byPages = true;
  m_counted = 0;
  m_lastRowid = 0;
}

void RowSampleScan::addSample(void* self, std::int64_t position, std::int64_t rowid) noexcept {
  auto& samples = static_cast<RowSampleScan*>(self)->m_samples;
  try {
    samples.push_back({position, rowid});
  } catch (...) {
    // Out of memory: a missing sample only makes a seek skip more rows.
  }
}

// The statement form, from the table's start.
void RowSampleScan::startStatement() {
  m_byPages = false;
  m_samples.clear();
  // NOT INDEXED and the order keep the pass on the table's own b-tree, in
  // row-identifier order, whatever indexes the table has.
  const std::string sql = "SELECT " + m_rowid + " FROM " + QuoteIdentifier(m_schema) + "." +
                          QuoteIdentifier(m_table) + " NOT INDEXED WHERE MB_ROW_SAMPLE(?1) ORDER BY " + m_rowid;
  try {
    m_build.Prepare(m_db, sql);
    m_sampler = RowSampler{0, m_period};
    m_build.BindPointer(1, &m_sampler, kRowSamplerType);
  } catch (...) {
    Abort();
    throw;
  }
}

bool RowSampleScan::Step(std::chrono::steady_clock::time_point until) {
  if (!m_underWay) return false;
  return m_byPages ? stepByPages(until) : stepByStatement(until);
}

bool RowSampleScan::stepByPages(std::chrono::steady_clock::time_point until) {
  // About a hundred thousand rows of small records per call.
  constexpr int kLeavesPerCall = 256;
  do {
    int done = 0;
    sqlite3_int64 counted = m_counted;
    sqlite3_int64 last = m_lastRowid;
    const int rc = mbRowSampleStep(
        m_db, m_schema.c_str(), m_table.c_str(), m_counted == 0 ? 1 : 0, m_lastRowid, m_period, kLeavesPerCall,
        [](void* self, sqlite3_int64 position, sqlite3_int64 rowid) { addSample(self, position, rowid); }, this,
        &counted, &last, &done);
    m_counted = counted;
    m_lastRowid = last;
    if (rc != SQLITE_OK) {
      // The statement form counts again from the start and reports its own
      // errors.
      startStatement();
      return stepByStatement(until);
    }
    if (done) {
      m_underWay = false;
      return false;
    }
  } while (std::chrono::steady_clock::now() < until);
  return true;
}

bool RowSampleScan::stepByStatement(std::chrono::steady_clock::time_point until) {
  try {
    while (m_build.Step()) {
      m_samples.push_back({static_cast<std::int64_t>(m_samples.size()) * m_period, m_build.Reader().Int64(0)});
      if (std::chrono::steady_clock::now() >= until) return true;
    }
  } catch (...) {
    Abort();
    throw;
  }
  m_counted = m_sampler.rows;
  m_build.Release();
  m_underWay = false;
  return false;
}

std::vector<RowSampleScan::Sample> RowSampleScan::TakeSamples() noexcept {
  std::vector<Sample> taken;
  taken.swap(m_samples);
  return taken;
}

void RowSampleScan::Abort() noexcept {
  m_underWay = false;
  m_build.Release();
  m_samples.clear();
  m_samples.shrink_to_fit();
}

}  // namespace dbaccess
