// The connection's parameter lines: an ordered list of "key=value" texts.
// Keys match without regard to ASCII letter case and the first line of a key
// counts; values are read trimmed. A change of the list first runs the
// owner's change hook, which closes an open connection.
//
// A value that must keep blanks at its ends (a file name may end in one)
// is held in its line in double quotes, inner quotes doubled, as the
// connection-string parser stores a quoted value with such ends: reading
// gives back exactly the text between the quotes. Any other value is read
// trimmed, quotes and all.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbaccess {

class Params {
public:
  // Appends the line exactly as passed (no parsing, no trimming).
  void Add(const std::string& line);
  // Removes all lines.
  void Clear();

  const std::vector<std::string>& Lines() const noexcept { return m_lines; }
  std::size_t Count() const noexcept { return m_lines.size(); }

  // A line with the key exists.
  bool Present(std::string_view key) const;
  // The key's trimmed value is not empty.
  bool HasValue(std::string_view key) const;
  // The trimmed value of the key's first line (or the inside of a value
  // kept in quotes for its blanks, see above), or empty.
  std::string Value(std::string_view key) const;
  // The trimmed value when it is not empty, else fallback.
  std::string ValueOr(std::string_view key, const std::string& fallback) const;

  // Replaces the value of the key's first line, or appends "key=value".
  void SetValue(std::string_view key, const std::string& value);
  // Removes every line of the key.
  void Remove(std::string_view key);

  // Called before any change of the list.
  void setChangeHook(std::function<void()> hook) { m_changeHook = std::move(hook); }

  Params() = default;
  // Lines may hold passwords: every line is wiped when it is removed,
  // replaced, or released with the list.
  ~Params();
  Params(const Params&) = default;
  Params& operator=(const Params&) = default;

private:
  void changing();
  // Index of the key's first line, or -1.
  int indexOf(std::string_view key) const;

  std::vector<std::string> m_lines;
  std::function<void()> m_changeHook;
};

}  // namespace dbaccess
