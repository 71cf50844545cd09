// The one helper for work that may take longer than about half a second:
// it keeps the window painting while the work runs, shows the modal
// progress dialog of Dialogs (done / total, or an indeterminate bar, with
// the elapsed time and a cancel button) once the work has lasted
// kProgressDelayMs, and lets the user cancel. Short work shows nothing.
//
// Two ways of running:
// - runOnWorker: engine work on a connection private to the work (the sweep,
//   a re-key) runs on a thread of its own; a cancel reaches it through the
//   WorkControl, which interrupts the attached connection's engine work.
// - runInSlices: work that uses the window's own objects (fetching the
//   result set's rows, the export) runs on this thread in short slices with
//   event-loop turns between; a cancel is seen between slices.
// - runInEngineStep: one engine step on the window's own connection that
//   cannot be cut into slices (the engine's sort of a sorted view, the
//   scan of a filtered one) runs on this thread; the engine's progress
//   handler gives the event loop its turns from inside the step, and a
//   cancel interrupts it.
//
// Until the dialog shows, the user's input to the window waits; while it
// shows, it is modal. So no other command can start while work runs.
// Both return only when the work has ended. Call them on the window's
// thread only, and not from inside each other.
#pragma once

#include <functional>

#include <QString>

#include "dbaccess/WorkControl.h"

class QWidget;

namespace dbaccess {
class DatabaseConnection;
}

namespace app {

class Dialogs;

// How long work runs before the progress dialog shows.
inline constexpr int kProgressDelayMs = 500;

// The delay in force (kProgressDelayMs unless set). Tests set 0 so that the
// dialog shows at the first report, however fast the machine runs the work.
int ProgressDelayMs() noexcept;
void SetProgressDelayMs(int ms) noexcept;

enum class WorkOutcome {
  Finished,   // the work ran to its end
  Cancelled,  // the user cancelled and the work stopped before its end
};

// Runs work(control) on a worker thread and waits for it, the window's
// events running meanwhile. work must touch no object of the window: it
// opens its own connection, attaches it to control (AttachedWork or
// DatabaseConnection::setWorkControl) and reports progress through
// control. An exception of work is raised here, after the thread has
// ended, unless the user cancelled: then the work's error (normally the
// interrupt) is dropped and the outcome is Cancelled. Work that ends without
// an error counts as Finished even when a cancel came too late to stop it.
WorkOutcome runOnWorker(Dialogs& dialogs, QWidget* owner, const QString& caption,
                        const std::function<void(dbaccess::WorkControl&)>& work);

// Calls slice(control) on this thread until it returns false (nothing left),
// with event-loop turns between the calls; each call should last well
// under a tenth of a second and report progress through control. Cancelled
// when the user cancels before the last slice: no further slice runs, and
// the caller undoes what the slices did. An exception of a slice is raised
// here at once.
WorkOutcome runInSlices(Dialogs& dialogs, QWidget* owner, const QString& caption,
                        const std::function<bool(dbaccess::WorkControl&)>& slice);

// Calls work() on this thread with a control attached to connection, whose
// engine work work() does: every few thousand engine steps the progress
// dialog (an indeterminate bar) is kept current and the event loop gets a
// turn, from inside the engine's step. A cancel interrupts the connection's
// statement; the work's error (normally the interrupt) is then dropped and
// the outcome is Cancelled. Any other error is raised here.
// While work() runs, nothing reached through the event loop may use the
// connection (the engine must not be entered again from its own progress
// handler): the caller runs it while the result set on the connection is
// closed, so the grid shows nothing and asks for nothing; user input
// waits, and the dialog, once shown, is modal.
WorkOutcome runInEngineStep(Dialogs& dialogs, QWidget* owner, const QString& caption,
                            dbaccess::DatabaseConnection& connection,
                            const std::function<void()>& work);

}  // namespace app
