/*
 * Splits SQL text into tokens in one left-to-right scan. At each position skipProtected decides
 * whether a comment, literal or quoted name starts there: comments are dropped, literals keep
 * their quotes, and quoted names lose their quotes and doubled inner quotes. Any other non-blank
 * character starts either a run of word characters or a one-character Punct token. Each token
 * records its begin and end offsets into the given text.
 */
#include "dbaccess/SqlTokens.h"

#include "dbaccess/NameEncoding.h"
#include "dbaccess/SqlLexing.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {

bool SqlToken::Is(std::string_view word) const noexcept { return kind == Kind::Word && equalsNoCase(text, word); }

// A Word token is never empty, because the scan makes one only when a word character is at hand,
// so text[0] can always be read.
bool SqlToken::IsName() const {
  if (kind == Kind::QuotedName) return true;
  return kind == Kind::Word && !isDigit(text[0]) && text[0] != '$' && !IsSqlKeyword(text);
}

std::vector<SqlToken> TokenizeSql(std::string_view s) {
  std::vector<SqlToken> tokens;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (isBlank(c)) {
      ++i;
      continue;
    }
    // skipProtected gives i itself when nothing protected starts at i, and otherwise the index
    // just past the protected span.
    const std::size_t skip = skipProtected(s, i);
    if (skip != i) {
      if (c == '-' || c == '/') {  // a comment
        i = skip;
        continue;
      }
      SqlToken t;
      t.begin = i;
      t.end = skip;
      if (c == '\'') {
        t.kind = SqlToken::Kind::Literal;
        t.text = std::string(s.substr(i, skip - i));
      } else {
        t.kind = SqlToken::Kind::QuotedName;
        const char close = c == '[' ? ']' : c;
        // An unterminated name runs to the end of the text without a closing quote, so only the
        // opening character is cut: "[ab" (length 3, last char 'b') gives "ab", and "[ab]" gives
        // "ab" too.
        const bool closed = skip - i >= 2 && s[skip - 1] == close;
        t.text = std::string(s.substr(i + 1, skip - i - (closed ? 2 : 1)));
        if (c != '[') {  // a doubled quote inside stands for one
          const std::string twice(2, c);
          // The search resumes one past the kept quote, so each pair collapses once: "a""b"
          // becomes a"b, and four quotes in a row become two.
          for (std::size_t at = t.text.find(twice); at != std::string::npos; at = t.text.find(twice, at + 1))
            t.text.erase(at, 1);
        }
      }
      tokens.push_back(std::move(t));
      i = skip;
      continue;
    }
    SqlToken t;
    t.begin = i;
    if (isWordChar(c)) {
      std::size_t j = i;
      while (j < s.size() && isWordChar(s[j])) ++j;
      t.kind = SqlToken::Kind::Word;
      t.text = std::string(s.substr(i, j - i));
      i = j;
    } else {
      t.kind = SqlToken::Kind::Punct;
      t.text = std::string(1, c);
      ++i;
    }
    t.end = i;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

}  // namespace dbaccess
