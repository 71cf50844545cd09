/*
 * Holds the parameter lines as SecretText entries and reads them by key: indexOf finds the first
 * matching line, storedValue cuts and trims its value, and unquote decides whether that value is
 * the quoted form. Each mutator calls changing() first, so the owner's hook runs before the lines
 * change.
 */
#include "dbaccess/Params.h"

#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

// The key of a line: the text before its first "=", trimmed.
std::string_view keyOf(std::string_view line) {
  // A line without "=" is all key: Present finds it, but storedValue gives no value for it.
  auto eq = line.find('=');
  return line.substr(0, eq == std::string_view::npos ? line.size() : eq);
}

bool keyMatches(std::string_view line, std::string_view key) {
  return equalsNoCase(trimView(keyOf(line)), trimView(key));
}

// The inside of a stored value in the quoted form replaces out; false when
// the stored text is plain (out may then hold anything).
bool unquote(std::string_view stored, crypto::SecretText& out) {
  // Both tests are needed: "x.db" in quotes unquotes to x.db, which needs no quotes, so it counts
  // as plain and reads back quotes and all.
  return UnencloseDoubling(stored, '"', out) && ValueNeedsQuotes(out.view());
}

}  // namespace

bool ValueNeedsQuotes(std::string_view value) noexcept {
  return hasTrimmableEdge(value) || value.find_first_of(";\"{}") != std::string_view::npos ||
         value.find("$(") != std::string_view::npos;
}

crypto::SecretText EncodedValue(std::string_view value) {
  crypto::SecretText out;
  if (ValueNeedsQuotes(value)) AppendEnclosedDoubling(out, value, '"');
  else out.append(value);
  return out;
}

crypto::SecretText LineForm(std::string_view value) {
  crypto::SecretText inside;
  // Unlike EncodedValue, ";" or "$(" inside is left bare; only a value whose ends would be trimmed
  // or that reads as a quoted form is enclosed: "a;b" in quotes becomes """a;b""".
  if (hasTrimmableEdge(value) || unquote(value, inside)) return EncodedValue(value);
  return crypto::SecretText(value);
}

void Params::changing() {
  if (m_changeHook) m_changeHook();
}

void Params::Add(std::string_view line) {
  changing();
  m_lines.emplace_back(line);
}

crypto::SecretText ValueLine(std::string_view key, std::string_view value) {
  crypto::SecretText line(key);
  line.append("=");
  line.append(EncodedValue(value).view());
  return line;
}

void Params::AddValue(std::string_view key, std::string_view value) { Add(ValueLine(key, value).view()); }

void Params::Clear() {
  changing();
  m_lines.clear();
}

std::vector<std::string_view> Params::Lines() const {
  std::vector<std::string_view> lines;
  lines.reserve(m_lines.size());
  for (const crypto::SecretText& l : m_lines) lines.push_back(l.view());
  return lines;
}

std::vector<crypto::SecretText> Params::CopyLines() const {
  std::vector<crypto::SecretText> lines;
  lines.reserve(m_lines.size());
  for (const crypto::SecretText& l : m_lines) lines.push_back(l.Clone());
  return lines;
}

int Params::indexOf(std::string_view key) const {
  for (std::size_t i = 0; i < m_lines.size(); ++i)
    if (keyMatches(m_lines[i].view(), key)) return static_cast<int>(i);
  return -1;
}

bool Params::Present(std::string_view key) const { return indexOf(key) >= 0; }

// A value of blanks counts as none; a quoted blank unquotes to a blank, which trims to empty too.
bool Params::HasValue(std::string_view key) const { return !trimView(SecretValue(key).view()).empty(); }

bool Params::storedValue(std::string_view key, std::string_view& stored) const {
  const int i = indexOf(key);
  if (i < 0) return false;
  const std::string_view line = m_lines[static_cast<std::size_t>(i)].view();
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  stored = trimView(line.substr(eq + 1));
  return true;
}

crypto::SecretText Params::SecretValue(std::string_view key) const {
  crypto::SecretText value;
  std::string_view stored;
  if (!storedValue(key, stored)) return value;
  // When unquoting fails, value may hold partial text, so it is replaced by the stored text as it
  // stands.
  if (unquote(stored, value)) return value;
  value.assign(stored);
  return value;
}

bool Params::Quoted(std::string_view key) const {
  std::string_view stored;
  crypto::SecretText inside;
  return storedValue(key, stored) && unquote(stored, inside);
}

std::string Params::Value(std::string_view key) const { return std::string(SecretValue(key).view()); }

std::string Params::ValueOr(std::string_view key, const std::string& fallback) const {
  std::string v = Value(key);
  return v.empty() ? fallback : v;
}

void Params::SetValue(std::string_view key, std::string_view value) {
  changing();
  int i = indexOf(key);
  crypto::SecretText line;
  // An existing line keeps its own key spelling; value is stored as given, not encoded.
  line.append(i < 0 ? key : keyOf(m_lines[static_cast<std::size_t>(i)].view()));
  line.append("=");
  line.append(value);
  if (i < 0) m_lines.push_back(std::move(line));
  else m_lines[static_cast<std::size_t>(i)] = std::move(line);  // the old line is wiped
}

void Params::Remove(std::string_view key) {
  if (indexOf(key) < 0) return;
  changing();
  // Every matching line is removed, not only the first one that reads use.
  std::erase_if(m_lines, [key](const crypto::SecretText& l) { return keyMatches(l.view(), key); });
}

}  // namespace dbaccess
