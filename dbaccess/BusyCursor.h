// Marks an operation that blocks the window (the report, the sweep). The
// layer knows no windows: the window installs a hook that shows the busy
// mouse cursor while at least one guard lives, and hides it after the last.
//
// Threading: the state is process-wide and unlocked, which holds because
//  - the hook, its thread and the guard count are written only on the
//    thread that installed the hook (the window's), and the count is
//    changed only by guards made on that thread;
//  - a guard made on any other thread only reads the hook and its thread
//    to learn that it does not count, so SetHook must not run while work
//    on another thread may make guards: the window installs the hook before
//    it starts any such work and removes it after all of it has ended.
// A second window thread, or a hook changed while a sweep or a re-key runs,
// would need a lock here.
#pragma once

#include <functional>

namespace dbaccess {

class BusyCursor {
public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  // hook(true) when the first guard starts, hook(false) when the last ends.
  // Installed on the window's thread, and only guards made on that thread
  // count; the hook must not throw.
  static void SetHook(std::function<void(bool busy)> hook);

private:
  bool m_counted;
};

}  // namespace dbaccess
