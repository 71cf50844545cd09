// The named parameters of a command: each has a name (compared without
// regard to ASCII letter case), a data type that stays unknown until it is
// set or a value gives it one, and a value. The list is built from the
// markers the preprocessor found, in the order of their first appearance.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace dbaccess {

enum class ParamType { ptUnknown, ptInteger, ptFloat, ptString, ptBlob, ptBoolean };

using Blob = std::vector<unsigned char>;
// std::monostate is NULL.
using ParamValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob, bool>;

// The data type a value gives a parameter whose type is unknown; NULL gives
// none (ptUnknown).
ParamType typeOfValue(const ParamValue& value) noexcept;

struct CommandParam {
  std::string Name;
  ParamType DataType = ParamType::ptUnknown;
  ParamValue Value;

  // Sets the value; a parameter of unknown type takes the value's type.
  void SetValue(ParamValue value);
};

class CommandParams {
public:
  // Replaces the list by one unset parameter per name.
  void Rebuild(const std::vector<std::string>& names);
  void Clear() noexcept { m_items.clear(); }

  std::size_t Count() const noexcept { return m_items.size(); }
  CommandParam& operator[](std::size_t i) { return m_items.at(i); }
  const CommandParam& operator[](std::size_t i) const { return m_items.at(i); }

  // The parameter of that name, or null.
  CommandParam* FindParam(std::string_view name) noexcept;
  const CommandParam* FindParam(std::string_view name) const noexcept;

  // Gives the parameters, in list order, the values and, where given, the
  // types. More values than parameters is a caller's mistake and raises
  // std::invalid_argument before anything is changed.
  void Assign(const std::vector<ParamValue>& values, const std::vector<ParamType>& types);

private:
  std::vector<CommandParam> m_items;
};

// Binds p to marker index i of st as its data type asks; a value of another
// kind is converted where that is lossless text parsing, else bound as it
// is. Returns the engine's result code.
int bindParam(sqlite3_stmt* st, int i, const CommandParam& p) noexcept;

}  // namespace dbaccess
