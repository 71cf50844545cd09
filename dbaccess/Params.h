// The connection's parameter lines: an ordered list of "key=value" texts.
// Keys match without regard to ASCII letter case and the first line of a key
// counts; values are read trimmed. A change of the list first runs the
// owner's change hook, which closes an open connection.
//
// A line holds its value in one of two forms. Plain: the text after the
// first "=", read trimmed, quotes and all; a "$(NAME)" reference in a plain
// database path is expanded when the connection opens. Quoted: the value in
// double quotes, inner quotes doubled, for a value that needs them (see
// ValueNeedsQuotes: blanks at either end, ";", quotes, braces, "$("). A
// quoted value reads back as exactly the text between the quotes, and a
// quoted database path is the file's name as it stands, never expanded.
// AddValue writes every value it is given so that it reads back exactly:
// file names chosen by the user, passwords, anything the program puts into
// a line. A value in quotes that needs none ("Database=\"x.db\"" written by
// hand) is plain text, quotes and all.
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
  // Appends "key=" and value in the form that reads back as exactly value
  // (EncodedValue). The one way the program puts a value into a line.
  void AddValue(std::string_view key, std::string_view value);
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
  // The key's value, trimmed, is not empty.
  bool HasValue(std::string_view key) const;
  // The value of the key's first line (the plain value trimmed, or the
  // inside of a quoted one, see above), or empty.
  std::string Value(std::string_view key) const;
  // The key's first line holds its value quoted: taken as it stands.
  bool Quoted(std::string_view key) const;
  // The same for a value that is a password: no copy of it is left behind.
  crypto::SecretText SecretValue(std::string_view key) const;
  // The trimmed value when it is not empty, else fallback.
  std::string ValueOr(std::string_view key, const std::string& fallback) const;

  // Replaces the value of the key's first line, or appends "key=value";
  // value is the line's text after "=" (see EncodedValue, LineForm).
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
  // The text after the first "=" of the key's first line, trimmed; false
  // when the key has no line or its line no "=".
  bool storedValue(std::string_view key, std::string_view& stored) const;
  // Index of the key's first line, or -1.
  int indexOf(std::string_view key) const;

  std::vector<crypto::SecretText> m_lines;
  std::function<void()> m_changeHook;
};

// Whether a value must be quoted in its line to be read back exactly and
// taken as it stands: a blank or control character at either end, ";", a
// double quote, "{" or "}" (which the connection-string rules would change)
// or a "$(" (which a database path would expand).
bool ValueNeedsQuotes(std::string_view value) noexcept;
// The text that stands for value after "=": value quoted when it needs it
// (ValueNeedsQuotes), else value itself.
crypto::SecretText EncodedValue(std::string_view value);
// The shortest text that reads back as value after "=": value itself, unless
// its ends would be trimmed or it is itself a quoted form that would be
// unquoted; then EncodedValue. For the connection-string parser, whose
// values keep their "$(NAME)" references.
crypto::SecretText LineForm(std::string_view value);
// The line "key=" + EncodedValue(value), as AddValue appends it.
crypto::SecretText ValueLine(std::string_view key, std::string_view value);

}  // namespace dbaccess
