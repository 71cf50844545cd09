/*
 * Turns a grid value into its exchange text by converting it to the form the write-back binds
 * (StatementValue, or StoredParam for a stored value) and visiting that variant. NULL becomes no
 * text, and every other alternative becomes a text that does not depend on regional settings.
 */
#include "export/ExchangeText.h"

#include <charconv>
#include <cmath>
#include <variant>

#include "grid/StoredText.h"
#include "grid/ValueConversion.h"

namespace exporter {
namespace {

std::string realText(double d) {
  // Infinities are spelled out here; any other double gets the shortest text from to_chars that
  // reads back to the same value.
  if (std::isinf(d)) return d < 0 ? "-Inf" : "Inf";
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, d);
  // For example, 3.0 gives "3" and then "3.0", while 1e20 comes out as "1e+20", which already has
  // an e and stays as it is.
  std::string text(buffer, written.ptr);
  // A whole number keeps a fraction, so that it reads back as a real.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string hexText(const dbaccess::Blob& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Each byte becomes two upper-case digits, high half first: 0x1F gives "1F".
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return out;
}

struct Visitor {
  std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
  std::optional<std::string> operator()(std::int64_t i) const { return std::to_string(i); }
  std::optional<std::string> operator()(double d) const { return realText(d); }
  std::optional<std::string> operator()(const std::string& s) const { return s; }
  std::optional<std::string> operator()(const dbaccess::Blob& b) const { return hexText(b); }
  std::optional<std::string> operator()(bool b) const { return std::string(b ? "1" : "0"); }
};

}  // namespace

std::optional<std::string> ExchangeText(const grid::FieldValue& value, grid::ColumnKind kind) {
  return std::visit(Visitor{}, grid::StatementValue(value, kind));
}

std::optional<std::string> ExchangeText(const grid::FieldValue& value, const grid::StoredValue* stored,
                                        grid::ColumnKind kind) {
  // The stored form is used only when the field's kind cannot hold it; otherwise, or with no
  // stored value, the field's value is written.
  if (stored && !grid::KindHolds(*stored, value, kind)) return std::visit(Visitor{}, grid::StoredParam(*stored));
  return ExchangeText(value, kind);
}

}  // namespace exporter
