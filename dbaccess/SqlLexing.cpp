/*
 * Finds where a literal, quoted name or comment that starts at a given index ends, so callers can
 * copy or skip it whole.
 */
#include "dbaccess/SqlLexing.h"

namespace dbaccess {

std::size_t skipProtected(std::string_view s, std::size_t i) noexcept {
  const std::size_t n = s.size();
  if (i >= n) return i;
  const char c = s[i];
  if (c == '\'' || c == '"' || c == '`' || c == '[') {
    const char close = c == '[' ? ']' : c;
    std::size_t j = i + 1;
    while (j < n) {
      if (s[j] != close) {
        ++j;
        continue;
      }
      // A doubled quote stands for one inside; brackets have no escape.
      if (close != ']' && j + 1 < n && s[j + 1] == close) {
        // In 'it''s' the doubled quote is skipped as a pair, and the literal ends only at the last
        // quote.
        j += 2;
        continue;
      }
      return j + 1;
    }
    // An unclosed quote or bracket runs to the end of s.
    return n;
  }
  if (c == '-' && i + 1 < n && s[i + 1] == '-') {
    std::size_t j = i + 2;
    while (j < n && s[j] != '\n' && s[j] != '\r') ++j;
    return j;
  }
  if (c == '/' && i + 1 < n && s[i + 1] == '*') {
    const std::size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? n : end + 2;
  }
  // Any other character, including a lone '-' or '/', protects nothing.
  return i;
}

}  // namespace dbaccess
