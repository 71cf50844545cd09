#include "dbaccess/BusyCursor.h"

#include <thread>
#include <utility>

namespace dbaccess {
namespace {

struct State {
  std::function<void(bool)> hook;
  std::thread::id hookThread;  // the window's thread
  int depth = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

// Work running off the window's thread (a sweep or a re-key behind the
// progress dialog) must not touch the window's cursor: only guards made on
// the thread that installed the hook count.
BusyCursor::BusyCursor() : m_counted(state().hook && std::this_thread::get_id() == state().hookThread) {
  if (m_counted && state().depth++ == 0) state().hook(true);
}

BusyCursor::~BusyCursor() {
  if (m_counted && --state().depth == 0 && state().hook) state().hook(false);
}

void BusyCursor::SetHook(std::function<void(bool busy)> hook) {
  state().hook = std::move(hook);
  state().hookThread = std::this_thread::get_id();
}

}  // namespace dbaccess
