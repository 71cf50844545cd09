// BlockAESCryptor meets the example vectors of FIPS-197 Appendix C on every
// AES path and refuses key sizes the standard does not have.
#include "crypto/BlockAESCryptor.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// Copies b into the start of a zeroed block; the callers pass exactly 16 bytes.
AESBlock ToBlock(const Bytes& b) {
  AESBlock out{};
  std::copy(b.begin(), b.end(), out.begin());
  return out;
}

// One Appendix C case: the key is written as hex with bits / 4 characters, and the ciphertext as
// 32 hex characters.
struct AppendixC {
  int bits;
  const char* key;
  const char* ciphertext;
};

// FIPS-197 C.1, C.2, C.3; the plaintext is 00112233445566778899aabbccddeeff.
const AppendixC kVectors[] = {
    {128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
};

}  // namespace

TEST(BlockAESCryptor, MeetsFips197AppendixCOnEveryPath) {
  const AESBlock plain = ToBlock(FromHex("00112233445566778899aabbccddeeff"));
  for (const auto path : AvailablePaths()) {
    // ScopedAESPath switches the active path for this loop body, so each vector is checked on
    // every path the processor has.
    ScopedAESPath scoped(path);
    for (const auto& v : kVectors) {
      SCOPED_TRACE(testing::Message() << PathName(path) << ", " << v.bits << " bits");
      const Bytes key = FromHex(v.key);
      BlockAESCryptor enc;
      BlockAESCryptor dec;
      ASSERT_TRUE(enc.Initialize(key.data(), v.bits, true));
      ASSERT_TRUE(dec.Initialize(key.data(), v.bits, false));
      // Rounds follow bits / 32 + 6: 128 gives 10, 192 gives 12, 256 gives 14.
      EXPECT_EQ(enc.Rounds(), v.bits / 32 + 6);

      AESBlock block{};
      enc.Encrypt(plain, block);
      EXPECT_EQ(ToHex(block.data(), block.size()), v.ciphertext);
      // Input and output are the same block here, so Decrypt must handle aliasing.
      dec.Decrypt(block, block);  // in place
      EXPECT_EQ(block, plain);
    }
  }
}

TEST(BlockAESCryptor, RefusesOtherKeySizesAndForgetsTheOldKey) {
  // 64 bytes, so even the 512-bit attempt reads within the buffer.
  const Bytes key(64, 0x5a);
  for (const int bits : {0, 64, 127, 129, 160, 224, 512}) {
    BlockAESCryptor cryptor;
    // A good 128-bit key is loaded first, so the refusal has an old schedule that it must wipe.
    ASSERT_TRUE(cryptor.Initialize(key.data(), 128, true));
    EXPECT_FALSE(cryptor.Initialize(key.data(), bits, true)) << bits;
    EXPECT_FALSE(cryptor.Initialized());
    // 60 words is 4 * (14 + 1), the largest schedule (256 bits); every word must read zero after
    // the refusal.
    for (int i = 0; i < 60; ++i) {
      EXPECT_EQ(cryptor.RoundKeys()[i], 0u) << "round-key word " << i;
    }
  }
}
