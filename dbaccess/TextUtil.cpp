/*
 * Byte-level text helpers: trimming, ASCII case folding, quote doubling and UTF-8 to UTF-16
 * conversion, none of them depending on the locale.
 */
#include "dbaccess/TextUtil.h"

namespace dbaccess {

std::string_view trimView(std::string_view s) noexcept {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string trimSpaces(std::string_view s) { return std::string(trimView(s)); }

// Only the ASCII letters a to z change; every other byte, including UTF-8 bytes, passes unchanged.
static char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperChar(a[i]) != upperChar(b[i])) return false;
  return true;
}

std::string EncloseDoubling(std::string_view text, char quote) {
  std::string r;
  AppendEnclosedDoubling(r, text, quote);
  return r;
}

bool IsEnclosedDoubling(std::string_view text, char quote) noexcept {
  if (text.size() < 2 || text.front() != quote || text.back() != quote) return false;
  // A doubled pair must lie wholly inside the two ends, so the closing quote never pairs with an
  // inner one. Example: 'a''b' passes, while 'a'b' and ''' fail.
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == quote) {
      if (i + 2 >= text.size() || text[i + 1] != quote) return false;  // a lone quote ends the form early
      ++i;
    }
  }
  return true;
}

bool hasTrimmableEdge(std::string_view s) noexcept {
  return !s.empty() && (static_cast<unsigned char>(s.front()) <= ' ' || static_cast<unsigned char>(s.back()) <= ' ');
}

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upperChar(c);
  return r;
}

std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // extra is the number of continuation bytes the lead byte announces; it is -1 for a stray
    // continuation byte or a lead byte above 0xF7.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The whole sequence must fit before the end of s.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok && extra > 0) {
      // Rejects overlong forms, values past U+10FFFF and surrogates. Example: C0 80 decodes to 0,
      // which is below 0x80, so it fails.
      static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
      ok = cp >= kLeast[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    // Only the lead byte is consumed on failure, so the next bytes are decoded afresh; C0 80 thus
    // gives two U+FFFD.
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    // Split into a surrogate pair. Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and
    // 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// Example: cp 0xE9 takes the two-byte branch and writes C3 A9.
std::size_t EncodeUtf8(char32_t cp, char* out) noexcept {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(cp, bytes));
}

}  // namespace dbaccess
