// CipherAESCTR, the counter mode: the page number takes no part, nor do
// the stored nonce's bytes 12-15; short areas hold only the nonce.
#include "crypto/CipherAESCTR.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// Keys a counter-mode cipher from "pw" with TestSalt() and a 256-bit key.
std::unique_ptr<Cipher> Keyed() {
  auto cipher = std::make_unique<CipherAESCTR>();
  const Bytes salt = TestSalt();
  cipher->Initialize("pw", 2, salt.data(), salt.size(), 256);
  return cipher;
}

}  // namespace

TEST(CipherAESCTR, DecryptsUnderAnyPageNumber) {
  auto cipher = Keyed();
  const Bytes plain = Pattern(512);
  Bytes stored(512);
  ASSERT_EQ(cipher->Process(plain.data(), stored.data(), 32, 1, true), Cipher::Done);
  Bytes expected = plain;
  // On reading back, the last 16 bytes (ReserveLength of the counter class) come out as zeros
  // rather than plaintext.
  std::fill(expected.end() - 16, expected.end(), 0);
  for (const std::uint32_t page : {0u, 1u, 2u, 1000u, 0xffffffffu}) {
    Bytes out(512);
    // Counter mode has no tag, so a correct read reports Unverified rather than Done, whatever the
    // page number.
    EXPECT_EQ(cipher->Process(stored.data(), out.data(), 32, page, false), Cipher::Unverified);
    EXPECT_EQ(out, expected) << page;
  }
}

TEST(CipherAESCTR, IgnoresStoredNonceBytes12To15) {
  auto cipher = Keyed();
  const Bytes plain = Pattern(64);
  Bytes stored(64);
  cipher->Process(plain.data(), stored.data(), 4, 1, true);
  Bytes reference(64);
  cipher->Process(stored.data(), reference.data(), 4, 1, false);
  // Each of bytes 12 to 15 of the stored nonce is inverted. The output must still match the
  // unaltered read.
  for (std::size_t i = 12; i < 16; ++i) {
    stored[i] ^= 0xff;
  }
  Bytes out(64);
  cipher->Process(stored.data(), out.data(), 4, 1, false);
  EXPECT_EQ(out, reference);
}

TEST(CipherAESCTR, KeepsOnlyTheNonceInAOneBlockArea) {
  auto cipher = Keyed();
  const Bytes plain = Pattern(16);
  Bytes stored(16);
  Bytes out(16, 0xcc);
  EXPECT_EQ(cipher->Process(plain.data(), stored.data(), 1, 1, true), Cipher::Done);
  EXPECT_EQ(cipher->Process(stored.data(), out.data(), 1, 1, false), Cipher::Unverified);
  // A one-block area holds only the nonce, so the read overwrites the 0xcc fill with zeros.
  EXPECT_EQ(out, Bytes(16, 0));
  // Zero blocks gives NotKeyed even though the cipher is keyed, because the nonce has no room.
  EXPECT_EQ(cipher->Process(plain.data(), out.data(), 0, 1, true), Cipher::NotKeyed) << "no room for a nonce";
}
