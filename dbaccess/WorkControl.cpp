#include "dbaccess/WorkControl.h"

namespace dbaccess {
namespace {

// Virtual-machine steps between two looks at the control: often enough that
// a cancel lands within milliseconds, rare enough to cost nothing.
constexpr int kStepsPerLook = 4096;

}  // namespace

void WorkControl::cancel() noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_cancelled = true;
  // Under the mutex: detach() cannot return, and the connection cannot
  // close, while the interrupt is being delivered.
  if (m_db) sqlite3_interrupt(m_db);
}

bool WorkControl::cancelled() const noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cancelled;
}

WorkControl::Progress WorkControl::progress() const noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_progress;
}

void WorkControl::report(std::int64_t done, std::int64_t total) noexcept {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = {done, total};
  }
  tick();
}

void WorkControl::tick() noexcept {
  if (m_observer) m_observer(progress());
}

void WorkControl::attach(sqlite3* db) noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_db = db;
  sqlite3_progress_handler(db, kStepsPerLook, &WorkControl::onEngineStep, this);
  if (m_cancelled) sqlite3_interrupt(db);
}

void WorkControl::detach() noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_db) sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
  m_db = nullptr;
}

// The engine's progress handler: nonzero stops the statement with
// SQLITE_INTERRUPT. It covers a cancel that sqlite3_interrupt missed
// because it came while no statement ran (the engine clears the interrupt
// when the next statement starts).
int WorkControl::onEngineStep(void* self) noexcept {
  auto* control = static_cast<WorkControl*>(self);
  control->tick();
  return control->cancelled() ? 1 : 0;
}

}  // namespace dbaccess
