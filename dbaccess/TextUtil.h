// Small text helpers shared by the layer.
#pragma once

#include <string>
#include <string_view>

namespace dbaccess {

// Removes leading and trailing characters up to and including the space
// (blanks and control characters).
std::string trimSpaces(std::string_view s);

// ASCII-only case-insensitive equality (the engine's own rule for names).
bool equalsNoCase(std::string_view a, std::string_view b);

// text enclosed in quote characters, every inner quote character doubled.
std::string EncloseDoubling(std::string_view text, char quote);
// The reverse: the inside of text when text is wholly one such enclosed
// form, else false (out is then unchanged).
bool UnencloseDoubling(std::string_view text, char quote, std::string& out);

// Whether the first or last character is one that trimSpaces removes.
bool hasTrimmableEdge(std::string_view s) noexcept;

// Overwrites a secret's characters before its memory is released, and
// empties it.
void WipeSecret(std::string& secret) noexcept;

// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes
// U+FFFD, as the engine's own conversion would make it.
std::u16string ToUtf16(std::string_view s);

// Appends the UTF-8 form of the code point cp (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

// ASCII upper case; other bytes unchanged.
std::string upperAscii(std::string_view s);

}  // namespace dbaccess
