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

#include "crypto/SecretText.h"

namespace dbaccess {

class Params {
public:
  // Appends the line exactly as passed (no parsing, no trimming).
  void Add(std::string_view line);
  // Removes all lines.
  void Clear();

  // The lines, as views valid until the next change of the list.
  std::vector<std::string_view> Lines() const;
  // Copies of the lines that wipe themselves, for an owner that keeps them
  // past a change of the list (a line may hold a password).
  std::vector<crypto::SecretText> CopyLines() const;
  std::size_t Count() const noexcept { return m_lines.size(); }

  // A line with the key exists.
  bool Present(std::string_view key) const;
  // The key's trimmed value is not empty.
  bool HasValue(std::string_view key) const;
  // The trimmed value of the key's first line (or the inside of a value
  // kept in quotes for its blanks, see above), or empty.
  std::string Value(std::string_view key) const;
  // The same for a value that is a password: no copy of it is left behind.
  crypto::SecretText SecretValue(std::string_view key) const;
  // The trimmed value when it is not empty, else fallback.
  std::string ValueOr(std::string_view key, const std::string& fallback) const;

  // Replaces the value of the key's first line, or appends "key=value".
  void SetValue(std::string_view key, std::string_view value);
  // Removes every line of the key.
  void Remove(std::string_view key);

  // Called before any change of the list.
  void setChangeHook(std::function<void()> hook) { m_changeHook = std::move(hook); }

  // Lines may hold passwords: each is a SecretText, wiped when it is
  // removed, replaced, or released with the list. A list is not copied
  // (CopyLines gives its lines to an owner that must keep them).
  Params() = default;
  Params(const Params&) = delete;
  Params& operator=(const Params&) = delete;

private:
  void changing();
  // Index of the key's first line, or -1.
  int indexOf(std::string_view key) const;

  std::vector<crypto::SecretText> m_lines;
  std::function<void()> m_changeHook;
};

}  // namespace dbaccess
