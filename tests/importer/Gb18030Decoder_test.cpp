// The GB18030 decoder against the C library's iconv, the source of its
// tables: every one-, two- and four-byte sequence of the standard's ranges
// (and their neighbours) decodes to the same text, or is refused alike; a
// random run of sequences cut into random pieces decodes as iconv decodes it
// whole. Linux only: Windows has no iconv (tests/windows-left-out.txt).
#include "importer/Gb18030Decoder.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// iconv's decoding of the whole of in: the text up to the first sequence it
// refuses (or that the end cuts), and whether there was none.
struct Oracle {
  Oracle() : cd(iconv_open("UTF-8", "GB18030")) {}
  ~Oracle() { iconv_close(cd); }
  Oracle(const Oracle&) = delete;
  Oracle& operator=(const Oracle&) = delete;

  bool Decode(const std::string& in, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    std::string bytes = in;
    char* src = bytes.data();
    std::size_t left = bytes.size();
    char buffer[4096];
    while (left > 0) {
      char* dst = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t r = iconv(cd, &src, &left, &dst, &room);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r != static_cast<std::size_t>(-1)) return true;
      if (errno != E2BIG) return false;
    }
    return true;
  }

  iconv_t cd;
};

std::string ours(const std::string& in, bool& good) {
  importer::Gb18030Decoder decoder;
  std::string out;
  good = decoder.Decode(in, out, true);
  return out;
}

std::string hex(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", c);
    text += digits;
  }
  return text;
}

// Every sequence of the given byte ranges, alone (and followed by "a" when
// followedToo).
void compareAll(Oracle& oracle, const std::vector<std::pair<int, int>>& ranges, bool followedToo, int& differences) {
  std::string sequence(ranges.size(), '\0');
  std::string expected;
  std::vector<int> at(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) at[i] = ranges[i].first;
  for (;;) {
    for (std::size_t i = 0; i < ranges.size(); ++i) sequence[i] = static_cast<char>(at[i]);
    for (const std::string& in : {sequence, sequence + "a"}) {
      if (!followedToo && in.size() > sequence.size()) break;
      const bool expectedGood = oracle.Decode(in, expected);
      bool good = false;
      const std::string out = ours(in, good);
      if ((good != expectedGood || out != expected) && ++differences <= 10)
        ADD_FAILURE() << hex(in) << ": iconv " << expectedGood << " " << hex(expected) << ", ours " << good << " "
                      << hex(out);
    }
    std::size_t i = ranges.size();
    while (i > 0 && at[i - 1] == ranges[i - 1].second) {
      --i;
      at[i] = ranges[i].first;
    }
    if (i == 0) return;
    ++at[i - 1];
  }
}

TEST(Gb18030Decoder, DecodesEverySequenceAsIconvDoes) {
  Oracle oracle;
  int differences = 0;
  const std::pair<int, int> any{0x00, 0xFF};
  const std::pair<int, int> digit{0x2F, 0x3A};  // the four-byte digits and a byte each side
  const std::pair<int, int> lead{0x80, 0xFF};
  compareAll(oracle, {any}, true, differences);
  compareAll(oracle, {lead, any}, true, differences);
  compareAll(oracle, {lead, digit, lead, digit}, false, differences);
  EXPECT_EQ(differences, 0);
}

// Valid and invalid sequences at random, cut into random pieces: the text
// and the verdict are those of iconv on the whole. Seed 1 unless
// MB_GB18030_SEED says otherwise.
TEST(Gb18030Decoder, RandomPiecesDecodeAsTheWhole) {
  const char* given = std::getenv("MB_GB18030_SEED");
  const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 1u;
  std::printf("MB_GB18030_SEED=%u\n", seed);
  std::mt19937 random(seed);
  auto byteIn = [&](int low, int high) { return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random)); };
  Oracle oracle;
  for (int round = 0; round < 2000; ++round) {
    std::string in;
    const int sequences = std::uniform_int_distribution<int>(1, 40)(random);
    for (int s = 0; s < sequences; ++s) {
      switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0: in += byteIn(0x00, 0xFF); break;  // anything: mostly refused
        case 1: case 2: in += byteIn(0x20, 0x7E); break;
        case 3: case 4: case 5: in += byteIn(0x81, 0xFE); in += byteIn(0x40, 0xFE); break;
        case 6: case 7: case 8:
          in += byteIn(0x81, 0x84); in += byteIn(0x30, 0x39); in += byteIn(0x81, 0xFE); in += byteIn(0x30, 0x39);
          break;
        default:
          in += byteIn(0x90, 0xE3); in += byteIn(0x30, 0x39); in += byteIn(0x81, 0xFE); in += byteIn(0x30, 0x39);
      }
    }
    std::string expected;
    const bool expectedGood = oracle.Decode(in, expected);
    importer::Gb18030Decoder decoder;
    std::string out;
    bool good = true;
    for (std::size_t at = 0; at < in.size() && good;) {
      const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 9)(random);
      good = decoder.Decode(std::string_view(in).substr(at, n), out, false);
      at += n;
    }
    if (good) good = decoder.Decode({}, out, true);
    ASSERT_EQ(good, expectedGood) << "round " << round << ": " << hex(in);
    ASSERT_EQ(out, expected) << "round " << round << ": " << hex(in);
  }
}

}  // namespace
