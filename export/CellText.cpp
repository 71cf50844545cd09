/*
 * Decides what a cell's text becomes: ClassifyCellText first checks the text's shape with
 * plainDecimal, then parses it and accepts a Number only when printing the value again with 15
 * significant digits gives back exactly the same characters. CellOf skips these checks for cells
 * already known to be numbers.
 */
#include "export/CellText.h"

#include <charconv>

#include "dbaccess/SqlLexing.h"

namespace exporter {
namespace {

using dbaccess::isDigit;

// -?(0|[1-9][0-9]*)(\.[0-9]+)?
bool plainDecimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  const std::size_t intStart = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  const std::size_t intDigits = i - intStart;
  // Rejects an empty integer part ("-", ".5") and any leading zero before more digits ("007"),
  // while a lone "0" passes.
  if (intDigits == 0 || (intDigits > 1 && t[intStart] == '0')) return false;
  if (i == t.size()) return true;
  if (t[i] != '.') return false;
  const std::size_t fracStart = ++i;
  while (i < t.size() && isDigit(t[i])) ++i;
  // A point must be followed by at least one digit and then the end of the text, so "1." and
  // "1.2x" fail.
  return i > fracStart && i == t.size();
}

}  // namespace

CellValue ClassifyCellText(std::string_view text) {
  if (text.empty()) return {CellKind::Empty, 0};
  // Longer texts cannot be 15 significant digits with a sign and a point
  // that read back the same; this also bounds the work per cell.
  if (text.size() > 24 || !plainDecimal(text)) return {CellKind::Text, 0};
  double value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return {CellKind::Text, 0};
  if (value == 0 && text.front() == '-') return {CellKind::Text, 0};  // "-0" shows as "0"
  char shown[32];
  // For example "1.50" parses to 1.5 and prints as "1.5", so it stays text; "123456789012345678"
  // prints as "1.23456789012346e+17" and stays text too.
  const auto written = std::to_chars(shown, shown + sizeof shown, value, std::chars_format::general, 15);
  if (written.ec != std::errc() || std::string_view(shown, static_cast<std::size_t>(written.ptr - shown)) != text)
    return {CellKind::Text, 0};
  return {CellKind::Number, value};
}

CellValue CellOf(std::string_view text, bool number) {
  if (!number) return ClassifyCellText(text);
  double value = 0;
  // The text is taken to be a number already, so it is parsed without the shape and round-trip
  // checks.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return {CellKind::Number, value};
}

}  // namespace exporter
