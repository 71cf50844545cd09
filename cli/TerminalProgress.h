// Progress of long commands (the sweep, a re-keying open) on standard error,
// for a person watching a terminal: one line rewritten in place, at most a
// few times a second, ended by a line feed. Scripts that read standard error
// from a pipe or a file get nothing: the caller enables it only when
// standard error is a terminal.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

#include "dbaccess/WorkControl.h"

namespace cli {

class TerminalProgress {
public:
  // what names the work ("compacting", "re-keying"). Disabled: prints
  // nothing, and control() is null.
  TerminalProgress(std::ostream& err, bool enabled, std::string what);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  dbaccess::WorkControl* control() noexcept { return m_enabled ? &m_control : nullptr; }

private:
  void show(dbaccess::WorkControl::Progress p) noexcept;

  std::ostream& m_err;
  bool m_enabled;
  std::string m_what;
  dbaccess::WorkControl m_control;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_lastShown;
  bool m_shown = false;
};

}  // namespace cli
