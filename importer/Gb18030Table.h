// The GB18030 decoding tables, generated at build time from the build
// machine's iconv by importer/make_gb18030_table.py (Gb18030Table.cpp in the
// build folder). Gb18030Decoder is their one reader.
//
// Byte ranges of the standard: one byte 00-7F; two bytes 81-FE then 40-7E
// or 80-FE; four bytes 81-FE, 30-39, 81-FE, 30-39. A four-byte sequence's
// linear number is ((b1-81)*10 + (b2-30))*1260 + (b3-81)*10 + (b4-30).
#pragma once

#include <cstddef>
#include <cstdint>

namespace importer::gb18030 {

// The code point of each two-byte sequence, at (b1-81)*190 + the trail's
// place in 40-7E, 80-FE; 0 where the sequence is no character.
constexpr std::size_t kTwoByteCount = 126 * 190;
extern const std::uint32_t kTwoByte[kTwoByteCount];

// Four-byte sequences 81 30 81 30 up to 84 39 FE 39: count sequences from
// the linear number first decode to the code points from firstPoint on.
// Ascending by first; numbers outside every run are no character.
struct FourByteRun {
  std::uint32_t first;
  std::uint32_t firstPoint;
  std::uint32_t count;
};
extern const FourByteRun kFourByteRuns[];
extern const std::size_t kFourByteRunCount;

// 90 30 81 30 (this linear number) up to E3 32 9A 35 are U+10000 up to
// U+10FFFF in order.
constexpr std::uint32_t kSupplementaryFirst = (0x90 - 0x81) * 12600;
constexpr std::uint32_t kSupplementaryPoints = 0x100000;

}  // namespace importer::gb18030
