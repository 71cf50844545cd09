#include "cli/TerminalProgress.h"

#include <cstdio>
#include <ostream>

namespace cli {
namespace {

// Between two rewrites of the line; the first one waits as long, so that
// short work prints nothing.
constexpr std::chrono::milliseconds kInterval{250};

}  // namespace

TerminalProgress::TerminalProgress(std::ostream& err, bool enabled, std::string what)
    : m_err(err), m_enabled(enabled), m_what(std::move(what)), m_start(std::chrono::steady_clock::now()),
      m_lastShown(m_start) {
  if (m_enabled) m_control.setObserver([this](dbaccess::WorkControl::Progress p) { show(p); });
}

TerminalProgress::~TerminalProgress() {
  if (!m_shown) return;
  // The last figures (a re-key reports done = total at its end), then the
  // line is closed.
  m_lastShown = {};
  show(m_control.progress());
  m_err << "\n" << std::flush;
}

void TerminalProgress::show(dbaccess::WorkControl::Progress p) noexcept {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastShown < kInterval) return;
  m_lastShown = now;
  m_shown = true;
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_start).count();
  char line[160];
  if (p.total > 0) {
    std::snprintf(line, sizeof line, "\r%s: %lld of %lld pages (%.1f%%), %lld s   ", m_what.c_str(),
                  static_cast<long long>(p.done), static_cast<long long>(p.total),
                  100.0 * static_cast<double>(p.done) / static_cast<double>(p.total), seconds);
  } else {
    std::snprintf(line, sizeof line, "\r%s: %lld s   ", m_what.c_str(), seconds);
  }
  try {
    m_err << line << std::flush;
  } catch (...) {
    // A closed terminal must not stop the work.
  }
}

}  // namespace cli
