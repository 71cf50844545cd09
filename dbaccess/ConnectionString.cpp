#include "dbaccess/ConnectionString.h"

#include <vector>

#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

// Cuts text at ";" outside double quotes and outside brace pairs. The items
// are views into text: a password in it is not copied.
std::vector<std::string_view> splitItems(std::string_view text) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  bool inQuote = false;
  int braces = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && braces == 0) {
      inQuote = !inQuote;
    } else if (!inQuote) {
      if (c == '{') ++braces;
      else if (c == '}' && braces > 0) --braces;
      else if (c == ';' && braces == 0) {
        items.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
  }
  items.push_back(text.substr(start));
  return items;
}

// A value in double quotes loses them, two inner quotes standing for one; a
// value in braces loses the outer pair.
crypto::SecretText unwrapValue(std::string_view v) {
  crypto::SecretText r;
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
      r.append(v[i]);
      if (v[i] == '"' && i + 2 < v.size() && v[i + 1] == '"') ++i;
    }
  } else if (v.size() >= 2 && v.front() == '{' && v.back() == '}') {
    r.append(v.substr(1, v.size() - 2));
  } else {
    r.append(v);
  }
  return r;
}

}  // namespace

void ParseConnectionString(const std::string& text, Params& params) {
  // Views into text and SecretText copies only: a value may be a password.
  for (const std::string_view raw : splitItems(text)) {
    const std::string_view item = trimView(raw);
    if (item.empty()) continue;
    std::string_view key = "Database";
    std::string_view value = item;
    auto eq = item.find('=');
    if (eq != std::string_view::npos) {
      key = trimView(item.substr(0, eq));
      value = trimView(item.substr(eq + 1));
    }
    if (key.empty()) continue;
    // A quoted value keeps every character between its quotes: one with
    // blanks at its ends stays quoted in its line (see Params.h).
    crypto::SecretText inner;
    if (UnencloseDoubling(value, '"', inner) && hasTrimmableEdge(inner.view())) {
      params.SetValue(key, LineForm(inner.view()).view());
      continue;
    }
    const crypto::SecretText unwrapped = unwrapValue(value);
    const std::string_view kept = trimView(unwrapped.view());
    if (kept.empty()) params.Remove(key);
    else params.SetValue(key, LineForm(kept).view());
  }
}

std::string JoinConnectionString(const Params& params) {
  std::string r;
  for (const std::string_view l : params.Lines()) {
    if (!r.empty()) r += ";";
    r += l;
  }
  return r;
}

std::string QuoteConnectionValue(const std::string& value) { return EncloseDoubling(value, '"'); }

}  // namespace dbaccess
