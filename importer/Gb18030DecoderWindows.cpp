// The Windows form of Gb18030Decoder: the system's code page 54936
// (GB18030) through MultiByteToWideChar, which refuses invalid sequences
// with MB_ERR_INVALID_CHARS; pieces are cut at whole sequences first, by
// the standard's byte ranges (one byte 00-7F; two bytes 81-FE then 40-7E
// or 80-FE; four bytes 81-FE, 30-39, 81-FE, 30-39).
#include "importer/Gb18030Decoder.h"

#include <windows.h>

#include <string>

namespace importer {
namespace {

constexpr UINT kGb18030CodePage = 54936;

bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the sequence at p (n bytes left): 1, 2 or 4; 0 when it is
// cut by the end; -1 when it is no sequence of the standard.
int sequenceLength(const unsigned char* p, std::size_t n) {
  if (p[0] < 0x80) return 1;
  if (!in(p[0], 0x81, 0xFE)) return -1;
  if (n < 2) return 0;
  if (in(p[1], 0x40, 0x7E) || in(p[1], 0x80, 0xFE)) return 2;
  if (!in(p[1], 0x30, 0x39)) return -1;
  if (n < 3) return 0;
  if (!in(p[2], 0x81, 0xFE)) return -1;
  if (n < 4) return 0;
  return in(p[3], 0x30, 0x39) ? 4 : -1;
}

// Appends the UTF-8 form of whole sequences; false when Windows refuses them.
bool convert(const char* bytes, int n, std::string& out) {
  if (n == 0) return true;
  const int wide = MultiByteToWideChar(kGb18030CodePage, MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0);
  if (wide <= 0) return false;
  std::wstring units(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(kGb18030CodePage, MB_ERR_INVALID_CHARS, bytes, n, units.data(), wide);
  const int size = WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, out.data() + at, size, nullptr, nullptr);
  return true;
}

}  // namespace

Gb18030Decoder::Gb18030Decoder() : m_cd(nullptr) {}

Gb18030Decoder::~Gb18030Decoder() = default;

bool Gb18030Decoder::Decode(std::string_view in, std::string& out, bool last) {
  m_pending.append(in);
  const auto* p = reinterpret_cast<const unsigned char*>(m_pending.data());
  std::size_t whole = 0;
  bool bad = false;
  while (whole < m_pending.size()) {
    const int n = sequenceLength(p + whole, m_pending.size() - whole);
    if (n <= 0) {
      bad = n < 0 || last;
      break;
    }
    whole += static_cast<std::size_t>(n);
  }
  // Converted in runs; a run Windows refuses goes again sequence by
  // sequence, so that the text before the refused one is kept.
  constexpr std::size_t kRun = 4096;
  for (std::size_t at = 0; at < whole;) {
    std::size_t cut = at;
    while (cut < whole && cut - at < kRun) cut += static_cast<std::size_t>(sequenceLength(p + cut, whole - cut));
    if (!convert(m_pending.data() + at, static_cast<int>(cut - at), out)) {
      while (at < cut) {
        const auto n = static_cast<std::size_t>(sequenceLength(p + at, whole - at));
        if (!convert(m_pending.data() + at, static_cast<int>(n), out)) return false;
        at += n;
      }
    }
    at = cut;
  }
  m_pending.erase(0, whole);
  return !bad;
}

}  // namespace importer
