#include "export/XlsxText.h"

#include "dbaccess/TextUtil.h"

namespace exporter {
namespace {

bool isHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Whether units[i] starts a text that reads as an escape: "_x", four hex
// digits, "_".
bool readsAsEscape(const std::u16string& units, std::size_t i) {
  return units[i] == u'_' && i + 6 < units.size() && units[i + 1] == u'x' && isHex(units[i + 2]) &&
         isHex(units[i + 3]) && isHex(units[i + 4]) && isHex(units[i + 5]) && units[i + 6] == u'_';
}

// Text that the library takes as it is: ASCII without NUL and without "_x".
bool takenAsItIs(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0 || b >= 0x80 || (b == '_' && i + 1 < text.size() && text[i + 1] == 'x')) return false;
  }
  return true;
}

// Walks the text as it goes to the library, calling escape(unit) for each
// character written as "_xHHHH_" and plain(code point) for every other.
template <typename Escape, typename Plain>
void walk(std::string_view text, Escape escape, Plain plain) {
  const std::u16string units = dbaccess::ToUtf16(text);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c == 0 || c == 0xFFFE || c == 0xFFFF) {
      escape(c);
    } else if (readsAsEscape(units, i)) {
      escape(u'_');
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
      plain(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      plain(c);
    }
  }
}

constexpr std::size_t kEscapeLength = 7;  // "_xHHHH_"

}  // namespace

void XlsxCellText(std::string_view text, std::string& out) {
  out.clear();
  if (takenAsItIs(text)) {
    out.assign(text);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  walk(
      text,
      [&out](char16_t unit) {
        const char escaped[kEscapeLength] = {'_', 'x', kHex[unit >> 12], kHex[(unit >> 8) & 15],
                                             kHex[(unit >> 4) & 15], kHex[unit & 15], '_'};
        out.append(escaped, kEscapeLength);
      },
      [&out](char32_t cp) { dbaccess::AppendUtf8(out, cp); });
}

std::size_t XlsxTextLength(std::string_view text) {
  if (takenAsItIs(text)) return text.size();
  std::size_t n = 0;
  walk(
      text, [&n](char16_t) { n += kEscapeLength; }, [&n](char32_t) { ++n; });
  return n;
}

}  // namespace exporter
