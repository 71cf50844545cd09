// Errors of the dispatch layer and of the objects behind it, in the two
// kinds an automation client sees: EOleSysError for a call the dispatch
// layer itself refuses (an unknown class or member name, a wrong number or
// type of arguments), with the failure's status code; EOleException for an
// error the called object raises while doing its work, with its own text.
// Both are errors of the database layer's shape (kind name, message, code),
// so every caller shows them as it shows any other error.
#pragma once

#include <cstdint>
#include <string>

#include "dbaccess/DalError.h"

namespace exporter {

inline constexpr const char* kOleSysErrorKind = "EOleSysError";
inline constexpr const char* kOleExceptionKind = "EOleException";

// Status codes of failed automation calls.
enum OleStatus : std::uint32_t {
  kMemberNotFound = 0x80020003u,
  kTypeMismatch = 0x80020005u,
  kUnknownName = 0x80020006u,
  kException = 0x80020009u,
  kBadParamCount = 0x8002000Eu,
  kInvalidClassString = 0x800401F3u,
};

class OleError : public dbaccess::DalError {
public:
  using dbaccess::DalError::DalError;

  // A call the dispatch layer refuses, with the status's standard text.
  static OleError sys(OleStatus status);
  // An error raised by the called object.
  static OleError raised(const std::string& message);

  std::uint32_t status() const noexcept { return static_cast<std::uint32_t>(code()); }
};

}  // namespace exporter
