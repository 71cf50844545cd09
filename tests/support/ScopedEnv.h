// An environment variable set for the life of an object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/TestPlatform.h"

namespace testsupport {

// Sets an environment variable (or, with nullopt, unsets it) for the life
// of the object, then puts back what it was.
class ScopedEnv {
public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    if (value) SetEnvironment(m_name.c_str(), value->c_str());
    else UnsetEnvironment(m_name.c_str());
  }
  ~ScopedEnv() {
    if (m_old) SetEnvironment(m_name.c_str(), m_old->c_str());
    else UnsetEnvironment(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_old;
};

}  // namespace testsupport
