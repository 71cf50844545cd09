/*
 * Splits a text into statements by asking sqlite3_complete, at each ";", whether the text gathered
 * so far ends a whole statement. It also shortens a statement to a one-line prefix for messages.
 */
#include "dbaccess/StatementTexts.h"

#include "dbaccess/TextUtil.h"
#include "engine/Engine.h"

namespace dbaccess {

std::vector<std::string> StatementTexts(const std::string& sql) {
  std::vector<std::string> out;
  std::string current;
  auto take = [&] {
    std::string trimmed = trimSpaces(current);
    // One trailing ";" is dropped together with the blanks around it, so "SELECT 1 ;" gives
    // "SELECT 1" and a lone ";" gives nothing.
    if (!trimmed.empty() && trimmed.back() == ';') trimmed = trimSpaces(trimmed.substr(0, trimmed.size() - 1));
    if (!trimmed.empty()) out.push_back(trimmed);
    current.clear();
  };
  for (char c : sql) {
    current += c;
    // sqlite3_complete: the text so far ends with a whole statement.
    if (c == ';' && sqlite3_complete(current.c_str())) take();
  }
  // The final take keeps a last statement that has no closing ";".
  take();
  return out;
}

std::string FirstWords(const std::string& statement, std::size_t length) {
  std::string out;
  bool blank = false;
  for (char c : statement) {
    const bool isBlank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (isBlank) {
      // A space is written only before the next non-blank after some output, so leading and
      // trailing blanks vanish and each run of blanks becomes one space.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  if (out.size() <= length) return out;
  std::size_t cut = length;
  // Not inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  return out.substr(0, cut) + "…";
}

}  // namespace dbaccess
