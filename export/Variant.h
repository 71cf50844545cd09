// The typed values that pass through the dispatch layer: the arguments of a
// call, a property's new value, a call's result. Empty, a Boolean, a 32-bit
// integer, a string (UTF-8), a string passed by reference (the callee may
// read it and write it back), an object or a double.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace exporter {

class DispatchObject;
using DispatchPtr = std::shared_ptr<DispatchObject>;

class Variant {
public:
  enum class Type { Empty, Bool, Int32, String, StringRef, Dispatch, Double };

  Variant() = default;
  Variant(bool value) : m_value(value) {}
  Variant(std::int32_t value) : m_value(value) {}
  Variant(double value) : m_value(value) {}
  Variant(std::string value) : m_value(std::move(value)) {}
  Variant(const char* value) : m_value(std::string(value)) {}
  // A string by reference: target must outlive the call it is passed to.
  static Variant ByRef(std::string& target) {
    Variant v;
    v.m_value = &target;
    return v;
  }
  Variant(DispatchPtr object) : m_value(std::move(object)) {}

  Type type() const noexcept { return static_cast<Type>(m_value.index()); }
  bool IsEmpty() const noexcept { return type() == Type::Empty; }

  // The value as the given type, converted where automation converts
  // (an integer to a Boolean or a text, a Boolean to an integer, a string
  // by reference to its text, a double to its shortest text that reads
  // back the same, with "."); otherwise EOleSysError "Type mismatch".
  bool AsBool() const;
  std::int32_t AsInt32() const;
  std::string AsString() const;
  // The double; "Type mismatch" for anything else.
  double AsDouble() const;
  // The object; "Type mismatch" for anything else, also for an empty
  // object.
  const DispatchPtr& AsDispatch() const;

private:
  std::variant<std::monostate, bool, std::int32_t, std::string, std::string*, DispatchPtr, double> m_value;
};

using Arguments = std::vector<Variant>;

}  // namespace exporter
