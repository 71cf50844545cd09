/*
 * Builds the two kinds of automation error: a refused call carries its status's standard text, and
 * an object's own error carries its message.
 */
#include "export/OleError.h"

namespace exporter {
namespace {

const char* statusText(OleStatus status) {
  switch (status) {
    case kMemberNotFound: return "Member not found";
    case kTypeMismatch: return "Type mismatch";
    case kUnknownName: return "Unknown name";
    case kException: return "Exception occurred";
    case kBadParamCount: return "Invalid number of parameters";
    case kInvalidClassString: return "Invalid class string";
  }
  // A status outside the enum's cases falls out of the switch to this text.
  return "Unspecified error";
}

}  // namespace

OleError OleError::sys(OleStatus status) {
  return OleError(kOleSysErrorKind, statusText(status), static_cast<int>(status));
}

OleError OleError::raised(const std::string& message) {
  return OleError(kOleExceptionKind, message, static_cast<int>(kException));
}

}  // namespace exporter
