// Small text helpers shared by the layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dbaccess {

// Removes leading and trailing characters up to and including the space
// (blanks and control characters).
std::string trimSpaces(std::string_view s);
// The same as a view into s (no copy: for texts that may hold a password).
std::string_view trimView(std::string_view s) noexcept;

// ASCII-only case-insensitive equality (the engine's own rule for names).
bool equalsNoCase(std::string_view a, std::string_view b);

// text enclosed in quote characters, every inner quote character doubled.
std::string EncloseDoubling(std::string_view text, char quote);
// The same appended to out (a std::string or a crypto::SecretText).
template <typename Out>
void AppendEnclosedDoubling(Out& out, std::string_view text, char quote) {
  const std::string_view q(&quote, 1);
  out.append(q);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.append(text.substr(i, 1));
    if (text[i] == quote) out.append(q);
  }
  out.append(q);
}

// Whether text is wholly one such enclosed form: quote characters at both
// ends and every inner one doubled.
bool IsEnclosedDoubling(std::string_view text, char quote) noexcept;
// The reverse of EncloseDoubling: the inside of text replaces out (a
// std::string or a crypto::SecretText) when text is wholly one enclosed
// form, else false (out is then unchanged).
template <typename Out>
bool UnencloseDoubling(std::string_view text, char quote, Out& out) {
  if (!IsEnclosedDoubling(text, quote)) return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    out.append(text.substr(i, 1));
    if (text[i] == quote) ++i;
  }
  return true;
}

// Whether the first or last character is one that trimSpaces removes.
bool hasTrimmableEdge(std::string_view s) noexcept;

// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes
// U+FFFD, as the engine's own conversion would make it.
std::u16string ToUtf16(std::string_view s);

// Writes the UTF-8 form of the code point cp (at most U+10FFFF) to out, which
// has room for 4 bytes; returns the number of bytes written.
std::size_t EncodeUtf8(char32_t cp, char* out) noexcept;
// Appends the UTF-8 form of cp.
void AppendUtf8(std::string& out, char32_t cp);

// ASCII upper case; other bytes unchanged.
std::string upperAscii(std::string_view s);

}  // namespace dbaccess
