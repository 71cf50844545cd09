/*
 * Decodes GB18030 bytes into UTF-8 from generated tables. Decode appends each piece to m_pending,
 * cuts sequences by the standard's byte ranges, maps two-byte sequences by a direct index and
 * four-byte ones by arithmetic or a search of sorted runs, and writes each code point as UTF-8.
 * Bytes of a sequence cut at the piece's end stay in m_pending for the next call.
 */
#include "importer/Gb18030Decoder.h"

#include <algorithm>
#include <cstdint>

#include "importer/Gb18030Table.h"

namespace importer {
namespace {

// A sentinel above every code point, for a sequence with no character.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the sequence at p (n bytes left, n > 0): 1, 2 or 4; 0 when
// it is cut by the end; -1 when its bytes are outside the standard's ranges.
int sequenceLength(const unsigned char* p, std::size_t n) {
  // For example, 81 30 with only two bytes left returns 0; the caller waits for more bytes.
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

std::uint32_t twoByte(const unsigned char* p) {
  // The trail bytes 40-7E become indexes 0-62, and 80-FE become 63-189, skipping 7F: 82 80 lands
  // at 190 + 63 = 253.
  const unsigned trail = p[1] < 0x7F ? p[1] - 0x40u : p[1] - 0x41u;
  const std::uint32_t point = gb18030::kTwoByte[(p[0] - 0x81u) * 190u + trail];
  return point == 0 ? kNone : point;
}

std::uint32_t fourByte(const unsigned char* p) {
  const std::uint32_t number =
      ((p[0] - 0x81u) * 10u + (p[1] - 0x30u)) * 1260u + (p[2] - 0x81u) * 10u + (p[3] - 0x30u);
  // 90 30 81 30 gives (15*10)*1260 = 189000, the first supplementary number, and decodes to
  // U+10000.
  if (number >= gb18030::kSupplementaryFirst) {
    const std::uint32_t k = number - gb18030::kSupplementaryFirst;
    return k < gb18030::kSupplementaryPoints ? 0x10000 + k : kNone;
  }
  const gb18030::FourByteRun* end = gb18030::kFourByteRuns + gb18030::kFourByteRunCount;
  // The last run whose first is at most number: with first 100, count 5, number 102 decodes to
  // firstPoint + 2, and 105 decodes to no character.
  const gb18030::FourByteRun* run = std::upper_bound(
      gb18030::kFourByteRuns, end, number,
      [](std::uint32_t n, const gb18030::FourByteRun& r) { return n < r.first; });
  if (run == gb18030::kFourByteRuns) return kNone;
  --run;
  return number - run->first < run->count ? run->firstPoint + (number - run->first) : kNone;
}

void appendUtf8(std::uint32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

bool Gb18030Decoder::Decode(std::string_view in, std::string& out, bool last) {
  m_pending.append(in);
  const auto* p = reinterpret_cast<const unsigned char*>(m_pending.data());
  const std::size_t size = m_pending.size();
  std::size_t at = 0;
  bool good = true;
  while (at < size) {
    const int n = sequenceLength(p + at, size - at);
    if (n == 0) {
      good = !last;  // a sequence cut at the end: wait for its rest, unless none comes
      break;
    }
    // A length of -1 falls through to kNone, refusing the sequence.
    const std::uint32_t point = n == 1 ? p[at] : n == 2 ? twoByte(p + at) : n == 4 ? fourByte(p + at) : kNone;
    if (point == kNone) {
      good = false;
      break;
    }
    appendUtf8(point, out);
    at += static_cast<std::size_t>(n);
  }
  // Only converted bytes leave m_pending; on a refusal the refused sequence and everything after
  // it stay.
  m_pending.erase(0, at);
  return good;
}

}  // namespace importer
