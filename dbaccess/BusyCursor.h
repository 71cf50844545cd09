// Marks an operation that blocks the window (the report, the sweep). The
// layer knows no windows: the window installs a hook that shows the busy
// mouse cursor while at least one guard lives, and hides it after the last.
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
