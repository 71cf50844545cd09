#include "dbaccess/Params.h"

#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

// The key of a line: the text before its first "=", trimmed.
std::string_view keyOf(std::string_view line) {
  auto eq = line.find('=');
  return line.substr(0, eq == std::string_view::npos ? line.size() : eq);
}

bool keyMatches(std::string_view line, std::string_view key) {
  return equalsNoCase(trimSpaces(keyOf(line)), trimSpaces(key));
}

}  // namespace

Params::~Params() {
  for (std::string& l : m_lines) WipeSecret(l);
}

void Params::changing() {
  if (m_changeHook) m_changeHook();
}

void Params::Add(const std::string& line) {
  changing();
  m_lines.push_back(line);
}

void Params::Clear() {
  changing();
  for (std::string& l : m_lines) WipeSecret(l);
  m_lines.clear();
}

int Params::indexOf(std::string_view key) const {
  for (std::size_t i = 0; i < m_lines.size(); ++i)
    if (keyMatches(m_lines[i], key)) return static_cast<int>(i);
  return -1;
}

bool Params::Present(std::string_view key) const { return indexOf(key) >= 0; }

bool Params::HasValue(std::string_view key) const { return !Value(key).empty(); }

std::string Params::Value(std::string_view key) const {
  int i = indexOf(key);
  if (i < 0) return {};
  const std::string& line = m_lines[static_cast<std::size_t>(i)];
  auto eq = line.find('=');
  if (eq == std::string::npos) return {};
  std::string value = trimSpaces(std::string_view(line).substr(eq + 1));
  std::string kept;
  if (UnencloseDoubling(value, '"', kept) && hasTrimmableEdge(kept)) {
    WipeSecret(value);
    return kept;
  }
  return value;
}

std::string Params::ValueOr(std::string_view key, const std::string& fallback) const {
  std::string v = Value(key);
  return v.empty() ? fallback : v;
}

void Params::SetValue(std::string_view key, const std::string& value) {
  changing();
  int i = indexOf(key);
  if (i < 0) {
    m_lines.push_back(std::string(key) + "=" + value);
    return;
  }
  std::string& line = m_lines[static_cast<std::size_t>(i)];
  std::string replaced = std::string(keyOf(line)) + "=" + value;
  WipeSecret(line);
  line = std::move(replaced);
}

void Params::Remove(std::string_view key) {
  if (indexOf(key) < 0) return;
  changing();
  for (auto it = m_lines.begin(); it != m_lines.end();) {
    if (keyMatches(*it, key)) {
      WipeSecret(*it);
      it = m_lines.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace dbaccess
