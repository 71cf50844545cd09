// The layer error a call raises, for tests that look at its parts.
#pragma once

#include <gtest/gtest.h>

#include "dbaccess/DalError.h"

namespace testsupport {

// Runs f and returns the DalError it raised; records a test failure and
// returns an empty error when it raised none.
template <class F>
dbaccess::DalError errorOf(F f) {
  try {
    f();
  } catch (const dbaccess::DalError& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return dbaccess::DalError("none", "", 0);
}

}  // namespace testsupport
