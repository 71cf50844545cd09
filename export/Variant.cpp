/*
 * Reads a Variant as a requested type, converting only along the paths each accessor handles, and
 * otherwise raising a system error with kTypeMismatch.
 */
#include "export/Variant.h"

#include <charconv>

#include "export/OleError.h"

namespace exporter {

bool Variant::AsBool() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(m_value);
    case Type::Int32: return std::get<std::int32_t>(m_value) != 0;
    default: throw OleError::sys(kTypeMismatch);
  }
}

std::int32_t Variant::AsInt32() const {
  switch (type()) {
    case Type::Int32: return std::get<std::int32_t>(m_value);
    // True becomes -1, the automation Boolean's all-bits-set value, and false becomes 0.
    case Type::Bool: return std::get<bool>(m_value) ? -1 : 0;
    default: throw OleError::sys(kTypeMismatch);
  }
}

std::string Variant::AsString() const {
  switch (type()) {
    case Type::String: return std::get<std::string>(m_value);
    // This dereferences the caller's string, which ByRef requires to outlive the call.
    case Type::StringRef: return *std::get<std::string*>(m_value);
    case Type::Borrowed: return std::string(std::get<std::string_view>(m_value));
    case Type::Int32: return std::to_string(std::get<std::int32_t>(m_value));
    case Type::Double: {
      char buf[32];
      // The shortest round-trip text: 1.5 gives "1.5" and 1e20 gives "1e+20"; to_chars always uses
      // "." whatever the locale.
      const auto end = std::to_chars(buf, buf + sizeof buf, std::get<double>(m_value)).ptr;
      return std::string(buf, end);
    }
    default: throw OleError::sys(kTypeMismatch);
  }
}

std::string_view Variant::Text() const {
  switch (type()) {
    case Type::String: return std::get<std::string>(m_value);
    case Type::StringRef: return *std::get<std::string*>(m_value);
    case Type::Borrowed: return std::get<std::string_view>(m_value);
    default: throw OleError::sys(kTypeMismatch);
  }
}

double Variant::AsDouble() const {
  if (type() != Type::Double) throw OleError::sys(kTypeMismatch);
  return std::get<double>(m_value);
}

const DispatchPtr& Variant::AsDispatch() const {
  // A Dispatch holding a null pointer is refused too, so callers always get a non-null object.
  if (type() != Type::Dispatch || !std::get<DispatchPtr>(m_value)) throw OleError::sys(kTypeMismatch);
  return std::get<DispatchPtr>(m_value);
}

}  // namespace exporter
