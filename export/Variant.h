// The typed values that pass through the dispatch layer: the arguments of a
// call, a property's new value, a call's result. Empty, a Boolean, a 32-bit
// integer, a string (UTF-8), a string passed by reference (the callee may
// read it and write it back), an object, a double, or a borrowed text (the
// caller's text, read-only, valid while the call runs: what the export
// hands over cell by cell, so that a text is copied once, where it is
// kept).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace exporter {

class DispatchObject;
using DispatchPtr = std::shared_ptr<DispatchObject>;

class Variant {
public:
  enum class Type { Empty, Bool, Int32, String, StringRef, Dispatch, Double, Borrowed };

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
  // A borrowed text: text must stay as it is until the call it is passed
  // to returns.
  static Variant Borrowed(std::string_view text) {
    Variant v;
    v.m_value = text;
    return v;
  }

  Type type() const noexcept { return static_cast<Type>(m_value.index()); }
  bool IsEmpty() const noexcept { return type() == Type::Empty; }

  // The value as the given type, converted where automation converts
  // (an integer to a Boolean or a text, a Boolean to an integer, a string
  // by reference to its text, a double to its shortest text that reads
  // back the same, with "."); otherwise EOleSysError "Type mismatch".
  bool AsBool() const;
  std::int32_t AsInt32() const;
  std::string AsString() const;
  // True for the three kinds of text (a string, one by reference, a
  // borrowed text); Text() is then the text, without a copy.
  bool IsText() const noexcept {
    return type() == Type::String || type() == Type::StringRef || type() == Type::Borrowed;
  }
  std::string_view Text() const;
  // The double; "Type mismatch" for anything else.
  double AsDouble() const;
  // The object; "Type mismatch" for anything else, also for an empty
  // object.
  const DispatchPtr& AsDispatch() const;

private:
  std::variant<std::monostate, bool, std::int32_t, std::string, std::string*, DispatchPtr, double, std::string_view>
      m_value;
};

using Arguments = std::vector<Variant>;

}  // namespace exporter
