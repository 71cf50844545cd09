#include "dbaccess/ConnectionString.h"

#include <vector>

#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

// Cuts text at ";" outside double quotes and outside brace pairs.
std::vector<std::string> splitItems(const std::string& text) {
  std::vector<std::string> items;
  std::string cur;
  bool inQuote = false;
  int braces = 0;
  for (char c : text) {
    if (c == '"' && braces == 0) {
      inQuote = !inQuote;
    } else if (!inQuote) {
      if (c == '{') ++braces;
      else if (c == '}' && braces > 0) --braces;
      else if (c == ';' && braces == 0) {
        items.push_back(cur);
        cur.clear();
        continue;
      }
    }
    cur += c;
  }
  items.push_back(cur);
  return items;
}

// A value in double quotes loses them, two inner quotes standing for one; a
// value in braces loses the outer pair.
std::string unwrapValue(const std::string& v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    std::string r;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
      r += v[i];
      if (v[i] == '"' && i + 2 < v.size() && v[i + 1] == '"') ++i;
    }
    return r;
  }
  if (v.size() >= 2 && v.front() == '{' && v.back() == '}') return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

void ParseConnectionString(const std::string& text, Params& params) {
  for (const std::string& raw : splitItems(text)) {
    std::string item = trimSpaces(raw);
    if (item.empty()) continue;
    std::string key = "Database";
    std::string value = item;
    auto eq = item.find('=');
    if (eq != std::string::npos) {
      key = trimSpaces(std::string_view(item).substr(0, eq));
      value = trimSpaces(std::string_view(item).substr(eq + 1));
    }
    if (key.empty()) continue;
    // A quoted value keeps every character between its quotes: one with
    // blanks at its ends stays quoted in its line (see Params.h).
    std::string inner;
    if (UnencloseDoubling(value, '"', inner) && hasTrimmableEdge(inner)) {
      params.SetValue(key, QuoteConnectionValue(inner));
      continue;
    }
    value = trimSpaces(unwrapValue(value));
    if (value.empty()) params.Remove(key);
    else params.SetValue(key, value);
  }
}

std::string JoinConnectionString(const Params& params) {
  std::string r;
  for (const std::string& l : params.Lines()) {
    if (!r.empty()) r += ";";
    r += l;
  }
  return r;
}

std::string QuoteConnectionValue(const std::string& value) { return EncloseDoubling(value, '"'); }

}  // namespace dbaccess
