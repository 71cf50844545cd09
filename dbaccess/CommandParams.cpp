/*
 * Holds a command's named parameters and binds each one to a statement by its data type. Text is
 * parsed into an integer or a real where the type asks for one, and the text itself is bound when
 * parsing fails. Assign fills in types before values, and SetValue lets a value fix a type that is
 * still unknown.
 */
#include "dbaccess/CommandParams.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "dbaccess/TextUtil.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

// Text that is wholly a number in C syntax (no blanks around it).
bool parseInteger(const std::string& s, std::int64_t& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // Overflow (ERANGE) or trailing characters fail, so "99999999999999999999" or "12abc" bind as
  // text.
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

// A real number with "." as its separator, whatever the C library's locale
// says (strtod would take the locale's separator). Forms: an optional sign,
// then decimal or exponent notation, "inf" or "nan".
bool parseFloat(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  // from_chars takes no plus sign, so one is skipped here, and a second one, as in "++1", fails.
  if (b == e || *b == '+') return false;
  double v = 0;
  const auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) return false;
  out = v;
  return true;
}

int bindText(sqlite3_stmt* st, int i, const std::string& s) {
  return sqlite3_bind_text64(st, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bindBytes(sqlite3_stmt* st, int i, const void* data, std::size_t n) {
  // An empty blob gets a non-null pointer, because a null pointer would bind NULL instead.
  return sqlite3_bind_blob64(st, i, n ? data : "", n, SQLITE_TRANSIENT);
}

}  // namespace

ParamType typeOfValue(const ParamValue& value) noexcept {
  if (std::holds_alternative<std::int64_t>(value)) return ParamType::ptInteger;
  if (std::holds_alternative<double>(value)) return ParamType::ptFloat;
  if (std::holds_alternative<std::string>(value)) return ParamType::ptString;
  if (std::holds_alternative<Blob>(value)) return ParamType::ptBlob;
  if (std::holds_alternative<bool>(value)) return ParamType::ptBoolean;
  return ParamType::ptUnknown;
}

void CommandParam::SetValue(ParamValue value) {
  Value = std::move(value);
  // A type once set stays: a ptInteger parameter given "42" keeps ptInteger and binds as the
  // integer 42.
  if (DataType == ParamType::ptUnknown) DataType = typeOfValue(Value);
}

void CommandParams::Rebuild(const std::vector<std::string>& names) {
  m_items.clear();
  for (const std::string& n : names) m_items.push_back(CommandParam{n, ParamType::ptUnknown, {}});
}

CommandParam* CommandParams::FindParam(std::string_view name) noexcept {
  // With duplicate names, the first one wins.
  for (CommandParam& p : m_items)
    if (equalsNoCase(p.Name, name)) return &p;
  return nullptr;
}

const CommandParam* CommandParams::FindParam(std::string_view name) const noexcept {
  // The non-const search changes nothing, so the cast only reuses it.
  return const_cast<CommandParams*>(this)->FindParam(name);
}

void CommandParams::Assign(const std::vector<ParamValue>& values, const std::vector<ParamType>& types) {
  if (values.size() > m_items.size() || types.size() > m_items.size())
    throw std::invalid_argument("more parameter values or types than the command has parameters (" +
                                std::to_string(m_items.size()) + ")");
  // Types go first so that SetValue sees them, and a parameter given ptUnknown still takes its
  // value's type.
  for (std::size_t i = 0; i < types.size(); ++i) m_items[i].DataType = types[i];
  for (std::size_t i = 0; i < values.size(); ++i) m_items[i].SetValue(values[i]);
}

int bindParam(sqlite3_stmt* st, int i, const CommandParam& p) noexcept {
  const ParamValue& v = p.Value;
  if (const auto* s = std::get_if<std::string>(&v)) {
    std::int64_t n = 0;
    double d = 0;
    switch (p.DataType) {
      case ParamType::ptInteger:
      case ParamType::ptBoolean:
        if (parseInteger(*s, n)) return sqlite3_bind_int64(st, i, n);
        break;
      case ParamType::ptFloat:
        if (parseFloat(*s, d)) return sqlite3_bind_double(st, i, d);
        break;
      case ParamType::ptBlob:
        // ptBlob binds the string's bytes as they are.
        return bindBytes(st, i, s->data(), s->size());
      default:
        break;
    }
    // Unparsable text and every other type bind as text; for example, ptFloat with "1,5" binds as
    // text.
    return bindText(st, i, *s);
  }
  // A value that is not a string binds by its own kind, whatever DataType says.
  if (const auto* n = std::get_if<std::int64_t>(&v)) return sqlite3_bind_int64(st, i, *n);
  if (const auto* d = std::get_if<double>(&v)) return sqlite3_bind_double(st, i, *d);
  if (const auto* b = std::get_if<Blob>(&v)) return bindBytes(st, i, b->data(), b->size());
  if (const auto* f = std::get_if<bool>(&v)) return sqlite3_bind_int(st, i, *f ? 1 : 0);
  // monostate binds NULL.
  return sqlite3_bind_null(st, i);
}

}  // namespace dbaccess
