// SQL text as a list of tokens, for the readers that look at a statement's
// shape (which table a SELECT reads, and how). Comments and blanks go; a
// word is a run of word characters (SqlLexing.h), so "1.5" is the words
// "1" and "5" around a ".". A quoted or bracketed name comes without its
// quotes, an inner doubled quote standing for one; a literal keeps its
// quotes. Every other character is a token of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dbaccess {

struct SqlToken {
  enum class Kind { Word, QuotedName, Literal, Punct };
  Kind kind = Kind::Punct;
  std::string text;
  std::size_t begin = 0;  // offsets of the token in the text
  std::size_t end = 0;

  // The word, compared without regard to ASCII letter case.
  bool Is(std::string_view word) const noexcept;
  bool IsPunct(char c) const noexcept { return kind == Kind::Punct && text.size() == 1 && text[0] == c; }
  // A name as the engine reads one: quoted, or a word that is no keyword
  // and does not start with a digit or "$".
  bool IsName() const;
};

std::vector<SqlToken> TokenizeSql(std::string_view sql);

}  // namespace dbaccess
