// MD5Hash meets the test suite of RFC 1321 (A.5), over memory and streams.
#include "crypto/MD5Hash.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "TestSupport.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// One RFC 1321 case: the message text and its digest in hex.
struct Rfc1321 {
  const char* message;
  const char* digest;
};

const Rfc1321 kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Renders the digest through Bytes(), so the byte order tested is the one Bytes() defines.
std::string Hex(const Digest128& d) {
  const auto bytes = d.Bytes();
  return ToHex(bytes.data(), bytes.size());
}

// Hash takes a list of (pointer, length) parts; here the whole text is a single part.
Digest128 HashText(std::string_view text) {
  return MD5Hash::Hash({{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}});
}

}  // namespace

TEST(MD5Hash, MeetsTheRfc1321SuiteFromMemoryAndFromAStream) {
  for (const auto& row : kSuite) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(Hex(HashText(row.message)), row.digest);
    std::istringstream stream(row.message);
    // A count of 0 asks the stream overload to hash the whole stream.
    EXPECT_EQ(Hex(MD5Hash::Hash(stream, 0)), row.digest);
  }
}

TEST(MD5Hash, GivesTheStateWordsLowByteFirst) {
  const Digest128 d = HashText("");
  // A is the first four digest bytes read low byte first: d4 1d 8c d9 gives 0xd98c1dd4. D likewise
  // takes the last four bytes, ec f8 42 7e.
  EXPECT_EQ(d.A, 0xd98c1dd4u);
  EXPECT_EQ(d.D, 0x7e42f8ecu);
}

TEST(MD5Hash, HashesPartsAsOneMessageWhereverTheySplit) {
  const std::string_view message = kSuite[6].message;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
  // The cut runs from 0 to 80 inclusive, so an empty first part and an empty last part are both
  // covered.
  for (std::size_t cut = 0; cut <= message.size(); ++cut) {
    const Digest128 d = MD5Hash::Hash({{bytes, cut}, {bytes + cut, message.size() - cut}});
    EXPECT_EQ(Hex(d), kSuite[6].digest) << "cut at " << cut;
  }
}

TEST(MD5Hash, ReadsCountBytesFromThePositionOrTheWholeStreamForZero) {
  std::istringstream stream("--abc--");
  // Starting at position 2, a count of 3 hashes exactly "abc".
  stream.seekg(2);
  EXPECT_EQ(Hex(MD5Hash::Hash(stream, 3)), kSuite[2].digest);
  // After the read left the position at 5, a count of 0 still hashes from the beginning of the
  // stream.
  EXPECT_EQ(MD5Hash::Hash(stream, 0), HashText("--abc--"));  // from position 0, not 5

  // Clears the state flags left by reading to the end, so the seek below takes effect.
  stream.clear();
  stream.seekg(5);
  // Only 2 bytes remain after position 5, fewer than the 3 requested, so Hash throws.
  EXPECT_THROW(MD5Hash::Hash(stream, 3), std::runtime_error);
}
