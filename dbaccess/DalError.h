// Errors of the database layer. Every error that reaches the window carries a
// kind name, a message and a numeric code; engine errors also carry an error
// class, the object name the class refers to and, for syntax errors, the
// offset of the offending token in the statement text.
#pragma once

#include <stdexcept>
#include <string>

namespace dbaccess {

// The error classes the layer derives from an engine error.
enum class ErrorClass {
  ekOther,
  ekObjNotExists,
  ekCmdAborted,
  ekRecordLocked,
  ekFKViolated,
  ekUKViolated,
  ekUserPwdInvalid,
};

inline constexpr const char* kNativeKind = "ESQLiteNativeException";
inline constexpr const char* kLayerKind = "EDALException";

class DalError : public std::runtime_error {
public:
  DalError(std::string kindName, const std::string& message, int code,
           ErrorClass errorClass = ErrorClass::ekOther, std::string objectName = {},
           int commandTextOffset = -1, int engineResult = 0);

  // "[DAL]" + tags + "-" + code + ". " + text, kind EDALException.
  static DalError layer(const std::string& tags, int code, const std::string& text);

  const std::string& kindName() const noexcept { return m_kindName; }
  const std::string& message() const noexcept { return m_message; }
  int code() const noexcept { return m_code; }
  ErrorClass errorClass() const noexcept { return m_errorClass; }
  const std::string& objectName() const noexcept { return m_objectName; }
  // Offset of the token named in a syntax error, or -1.
  int commandTextOffset() const noexcept { return m_commandTextOffset; }
  // The engine's extended result code, 0 for errors of the layer itself.
  int engineResult() const noexcept { return m_engineResult; }

private:
  std::string m_kindName;
  std::string m_message;
  int m_code;
  ErrorClass m_errorClass;
  std::string m_objectName;
  int m_commandTextOffset;
  int m_engineResult;
};

// Layer tags used in layer error messages.
inline constexpr const char* kTagConnection = "[Comp][Clnt]";
inline constexpr const char* kTagEngine = "[Phys][SQLite]";
inline constexpr const char* kTagPreprocessor = "[Phys]";

}  // namespace dbaccess
