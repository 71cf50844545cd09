#include "dbaccess/BusyCursor.h"

#include <utility>

namespace dbaccess {
namespace {

struct State {
  std::function<void(bool)> hook;
  int depth = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

BusyCursor::BusyCursor() {
  if (state().depth++ == 0 && state().hook) state().hook(true);
}

BusyCursor::~BusyCursor() {
  if (--state().depth == 0 && state().hook) state().hook(false);
}

void BusyCursor::SetHook(std::function<void(bool busy)> hook) { state().hook = std::move(hook); }

}  // namespace dbaccess
