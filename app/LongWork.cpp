#include "app/LongWork.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "app/Dialogs.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/DatabaseConnection.h"

namespace app {
namespace {

std::atomic<int> g_progressDelayMs{kProgressDelayMs};

// How often the dialog is brought up to date.
constexpr int kRefreshMs = 50;

// How often work inside an engine step gives the event loop a turn.
constexpr int kEngineTurnMs = 20;

// The user's side of one piece of work: the busy cursor until the delay has
// passed, then the progress dialog, kept current; a cancel from the dialog
// goes to the work's control.
class ProgressShown {
public:
  ProgressShown(Dialogs& dialogs, QWidget* owner, const QString& caption,
                dbaccess::WorkControl& control)
      : m_dialogs(dialogs), m_owner(owner), m_caption(caption), m_control(control) {
    m_busy.emplace();
    m_clock.start();
  }

  bool shown() const noexcept { return m_dialog != nullptr; }
  bool due() const noexcept { return m_clock.elapsed() >= ProgressDelayMs(); }

  // Shows the dialog once the delay has passed; then updates it at most
  // every kRefreshMs. Work waiting at the point past which it cannot be
  // undone goes on once the dialog (when shown) has taken its cancel
  // button away.
  void refresh() {
    const qint64 elapsed = m_clock.elapsed();
    const bool requested = m_control.finishingRequested();
    bool update = requested || elapsed - m_lastRefresh >= kRefreshMs;
    if (!m_dialog && elapsed >= ProgressDelayMs()) {
      showDialog();
      update = true;
    }
    if (m_dialog && update) {
      m_lastRefresh = elapsed;
      const dbaccess::WorkControl::Progress p = m_control.progress();
      m_dialog->setProgress(p.done, p.total, elapsed);  // a cancel pressed until now is honoured
    }
    if (requested) m_control.acknowledgeFinishing();
    if (m_dialog && !m_toldFinishing && m_control.finishing()) {
      m_toldFinishing = true;
      m_dialog->setFinishing();
    }
  }

  // Until the dialog shows, the user's input waits; once shown, the dialog
  // is modal and blocks it itself.
  QEventLoop::ProcessEventsFlags eventFlags() const noexcept {
    return shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  }

  void close() noexcept { m_dialog.reset(); }

private:
  void showDialog() {
    m_busy.reset();  // the dialog's cancel button must not show the wait cursor
    m_dialog = m_dialogs.progressDialog(m_owner, m_caption, [this] { cancel(); });
  }

  // A cancel the work has passed its commit for is refused, and the dialog
  // says so.
  void cancel() {
    if (m_control.cancelled()) return;
    const bool taken = m_control.cancel();
    if (!m_dialog) return;
    if (taken) {
      m_dialog->setCancelling();
    } else if (!m_toldFinishing) {
      m_toldFinishing = true;
      m_dialog->setFinishing();
    }
  }

  Dialogs& m_dialogs;
  QWidget* m_owner;
  QString m_caption;
  dbaccess::WorkControl& m_control;
  std::optional<dbaccess::BusyCursor> m_busy;
  QElapsedTimer m_clock;
  qint64 m_lastRefresh = 0;
  std::unique_ptr<ProgressDialog> m_dialog;
  bool m_toldFinishing = false;  // the dialog says the work can no longer be cancelled
};

}  // namespace

int ProgressDelayMs() noexcept { return g_progressDelayMs.load(std::memory_order_relaxed); }

void SetProgressDelayMs(int ms) noexcept { g_progressDelayMs.store(ms, std::memory_order_relaxed); }

WorkOutcome runOnWorker(Dialogs& dialogs, QWidget* owner, const QString& caption,
                        const std::function<void(dbaccess::WorkControl&)>& work) {
  dbaccess::WorkControl control;
  // Work past its commit waits until the dialog has taken the cancel button
  // away (refresh acknowledges it at the next turn).
  control.requireFinishingAck();
  ProgressShown progress(dialogs, owner, caption, control);
  QEventLoop loop;
  std::atomic<bool> ended{false};
  std::exception_ptr error;

  std::thread worker([&] {
    try {
      work(control);
    } catch (...) {
      error = std::current_exception();
    }
    ended = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });

  // The loop runs with the flags of its phase: it is left when the work
  // ends, and once when the dialog is due, to run on with all events.
  QTimer timer;
  timer.setInterval(kRefreshMs);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    if (ended || (!progress.shown() && progress.due())) loop.quit();
    else progress.refresh();
  });
  try {
    timer.start();
    while (!ended) {
      progress.refresh();
      loop.exec(progress.eventFlags());
    }
  } catch (...) {
    // Only showing the dialog can throw here; the work must not outlive
    // the objects it shares with this frame.
    control.cancel();
    worker.join();
    throw;
  }
  worker.join();
  timer.stop();
  progress.close();

  if (error) {
    if (control.cancelled()) return WorkOutcome::Cancelled;
    std::rethrow_exception(error);
  }
  return WorkOutcome::Finished;
}

WorkOutcome runInSlices(Dialogs& dialogs, QWidget* owner, const QString& caption,
                        const std::function<bool(dbaccess::WorkControl&)>& slice) {
  dbaccess::WorkControl control;
  ProgressShown progress(dialogs, owner, caption, control);
  for (;;) {
    if (control.cancelled()) return WorkOutcome::Cancelled;
    if (!slice(control)) return WorkOutcome::Finished;
    progress.refresh();
    QCoreApplication::processEvents(progress.eventFlags());
  }
}

WorkOutcome runInEngineStep(Dialogs& dialogs, QWidget* owner, const QString& caption,
                            dbaccess::DatabaseConnection& connection,
                            const std::function<void()>& work) {
  dbaccess::WorkControl control;
  ProgressShown progress(dialogs, owner, caption, control);
  QElapsedTimer sinceTurn;  // invalid until the first turn, which comes at the first look
  std::exception_ptr shownError;
  // Called from the engine's progress handler: it must not throw.
  control.setObserver([&](dbaccess::WorkControl::Progress) {
    if (shownError || (sinceTurn.isValid() && sinceTurn.elapsed() < kEngineTurnMs)) return;
    sinceTurn.start();
    try {
      progress.refresh();
      QCoreApplication::processEvents(progress.eventFlags());
    } catch (...) {
      // Showing the dialog failed: stop the work, raise it afterwards.
      shownError = std::current_exception();
      control.cancel();
    }
  });
  {
    dbaccess::AttachedWork attached(&control, connection.handle());
    try {
      work();
    } catch (...) {
      if (shownError) std::rethrow_exception(shownError);
      if (control.cancelled()) return WorkOutcome::Cancelled;
      throw;
    }
  }
  if (shownError) std::rethrow_exception(shownError);
  return WorkOutcome::Finished;
}

}  // namespace app
