// The few lexical facts of SQL text that the preprocessor, the statement
// classifier and the batch walker share: what protects its content
// (literals, quoted and bracketed names, both comment forms) and what is a
// blank. The character classes are also the ones every number and date
// reader of the program uses (ASCII digits only, whatever the locale).
#pragma once

#include <cstddef>
#include <string_view>

namespace dbaccess {

// A blank or control character (everything up to and including the space).
inline bool isBlank(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

// ASCII letter, or any byte of a multi-byte UTF-8 character (which the engine
// also takes as part of a name).
inline bool isLetter(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}
inline bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
// A character of an SQL word or unquoted name: letter, digit, "_" or "$".
inline bool isWordChar(char c) noexcept { return isLetter(c) || isDigit(c) || c == '_' || c == '$'; }

// When s[i] opens a single-quoted literal, a double-quoted, back-quoted or
// bracketed name, a "--" comment or a "/*" comment: the index just after its
// end (the line break ending a "--" comment is not part of it; an unclosed
// one runs to the end of s). Otherwise i itself.
std::size_t skipProtected(std::string_view s, std::size_t i) noexcept;

}  // namespace dbaccess
