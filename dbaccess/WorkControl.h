// Progress and cancellation of one piece of long work (a sweep, a re-key, an
// export), shared between the thread that does the work and the thread that
// watches it. The working side reports done / total units; the watching side
// reads them and may cancel. Cancelling sets a flag that the work checks
// between its steps and interrupts the engine work of the connection
// attached to the control, so a running statement or re-key stops with
// SQLITE_INTERRUPT and rolls back.
//
// Work that rewrites a file has a point past which it can no longer be
// undone (its commit). There it asks enterFinishing(): a cancel that came
// before stops it, and from then on every cancel is refused, so a cancel is
// either honoured (the file exactly as before) or plainly refused, never
// accepted and then ignored. A watching side that shows the cancel button
// asks to acknowledge the point first (requireFinishingAck): the work then
// waits until the button has been taken away (acknowledgeFinishing) or the
// user cancelled in the meantime.
//
// Everything here may be called from any thread, except attach / detach,
// which belong to the thread that uses the attached connection.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <condition_variable>
#include <mutex>

#include "engine/Engine.h"

namespace dbaccess {

class WorkControl {
public:
  WorkControl() = default;
  WorkControl(const WorkControl&) = delete;
  WorkControl& operator=(const WorkControl&) = delete;

  // Asks the work to stop; the attached connection's engine work is
  // interrupted. Stays cancelled. False, and nothing happens, once the work
  // is finishing.
  bool cancel() noexcept;
  bool cancelled() const noexcept;

  // The working side, at the point past which the work cannot be undone:
  // false when it was cancelled (the work stops and undoes what it did);
  // true when it goes on to its end, cancels refused from now on. Waits for
  // the acknowledgement when one is required.
  bool enterFinishing() noexcept;
  // The watching side: the work has passed that point.
  bool finishing() const noexcept;
  // The watching side, before the work starts: enterFinishing waits for
  // acknowledgeFinishing (or a cancel).
  void requireFinishingAck() noexcept;
  // The watching side: the work waits at that point for the acknowledgement.
  bool finishingRequested() const noexcept;
  void acknowledgeFinishing() noexcept;

  // Work done so far of total units; total 0 while the total is unknown (an
  // indeterminate bar).
  struct Progress {
    std::int64_t done = 0;
    std::int64_t total = 0;
  };
  Progress progress() const noexcept;

  // The working side: the progress so far. Calls the observer.
  void report(std::int64_t done, std::int64_t total) noexcept;
  // The working side: a sign of life without new figures (an engine step of
  // a statement whose length is unknown). Calls the observer.
  void tick() noexcept;

  // Called on the working thread at every report and tick, for a caller that
  // shows progress from there (the command-line companion). Set before the
  // work starts; it must not throw and should be cheap.
  void setObserver(std::function<void(Progress)> observer) { m_observer = std::move(observer); }

  // While db is attached, cancel() interrupts it and the engine asks the
  // control between steps of every statement (a cancel that comes between
  // two statements stops the next one). One connection at a time; detach
  // before the connection closes.
  void attach(sqlite3* db) noexcept;
  void detach() noexcept;

private:
  static int onEngineStep(void* self) noexcept;

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;  // a cancel or an acknowledgement came
  bool m_cancelled = false;
  bool m_finishing = false;
  bool m_ackRequired = false;
  bool m_ackRequested = false;
  bool m_acked = false;
  Progress m_progress;
  sqlite3* m_db = nullptr;
  std::function<void(Progress)> m_observer;
};

// Raised by an operation whose long work the user cancelled before it
// changed anything; a command that meets it ends without a message.
class WorkCancelled : public std::exception {
public:
  const char* what() const noexcept override { return "cancelled"; }
};

// Attaches db to control (when not null) for the guard's life.
class AttachedWork {
public:
  AttachedWork(WorkControl* control, sqlite3* db) noexcept : m_control(control) {
    if (m_control) m_control->attach(db);
  }
  ~AttachedWork() {
    if (m_control) m_control->detach();
  }
  AttachedWork(const AttachedWork&) = delete;
  AttachedWork& operator=(const AttachedWork&) = delete;

private:
  WorkControl* m_control;
};

// While alive, a whole-file rewrite on this thread (a re-key, the sweep's
// rebuild) asks control->enterFinishing() before the point past which it
// cannot be undone; without a control (null) it goes on unasked.
class FinishingGate {
public:
  explicit FinishingGate(WorkControl* control) noexcept;
  ~FinishingGate();
  FinishingGate(const FinishingGate&) = delete;
  FinishingGate& operator=(const FinishingGate&) = delete;

private:
  bool m_set = false;
};

}  // namespace dbaccess
