#include "dbaccess/WorkControl.h"

namespace dbaccess {
namespace {

// Virtual-machine steps between two looks at the control: often enough that
// a cancel lands within milliseconds, rare enough to cost nothing.
constexpr int kStepsPerLook = 4096;

}  // namespace

bool WorkControl::cancel() noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_finishing) return false;
  m_cancelled = true;
  // Under the mutex: detach() cannot return, and the connection cannot
  // close, while the interrupt is being delivered.
  if (m_db) sqlite3_interrupt(m_db);
  m_changed.notify_all();
  return true;
}

bool WorkControl::enterFinishing() noexcept {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_cancelled) return false;
  if (m_ackRequired) {
    m_ackRequested = true;
    m_changed.wait(lock, [this] { return m_cancelled || m_acked; });
    m_ackRequested = false;
    if (!m_finishing) return false;  // cancelled before the acknowledgement
  }
  m_finishing = true;
  return true;
}

bool WorkControl::finishing() const noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_finishing;
}

void WorkControl::requireFinishingAck() noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ackRequired = true;
}

bool WorkControl::finishingRequested() const noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_ackRequested;
}

void WorkControl::acknowledgeFinishing() noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  // From here on the work finishes, unless a cancel came first.
  if (!m_cancelled) m_finishing = true;
  m_acked = true;
  m_changed.notify_all();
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

namespace {

int mayFinish(void* control) noexcept { return static_cast<WorkControl*>(control)->enterFinishing() ? 1 : 0; }

}  // namespace

FinishingGate::FinishingGate(WorkControl* control) noexcept {
  if (!control) return;
  CodecSetFinishGate(&mayFinish, control);
  m_set = true;
}

FinishingGate::~FinishingGate() {
  if (m_set) CodecSetFinishGate(nullptr, nullptr);
}

}  // namespace dbaccess
