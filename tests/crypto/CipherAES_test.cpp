// CipherAES, the authenticated mode: any change to a stored area, and any
// other page number, is caught; short areas hold only the nonce and tag.
#include "crypto/CipherAES.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace crypto;
using namespace crypto_test;

namespace {

std::unique_ptr<Cipher> Keyed(int keyBits) {
  auto cipher = std::make_unique<CipherAES>();
  const Bytes salt = TestSalt();
  cipher->Initialize("pw", 2, salt.data(), salt.size(), keyBits);
  return cipher;
}

}  // namespace

TEST(CipherAES, ReportsEveryFlippedBitAndAnotherPageNumber) {
  constexpr std::size_t kBlocks = 5;  // nonce, three ciphertext blocks, tag
  const Bytes plain = Pattern(16 * kBlocks);
  for (const auto path : AvailablePaths()) {
    ScopedAESPath scoped(path);
    for (const int bits : {128, 192, 256}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << PathName(path));
      auto cipher = Keyed(bits);
      Bytes stored(plain.size());
      Bytes out(plain.size());
      ASSERT_EQ(cipher->Process(plain.data(), stored.data(), kBlocks, 1000, true), Cipher::Done);
      ASSERT_EQ(cipher->Process(stored.data(), out.data(), kBlocks, 1000, false), Cipher::Done);

      int caught = 0;
      for (std::size_t bit = 0; bit < 8 * stored.size(); ++bit) {
        Bytes changed = stored;
        changed[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        caught += cipher->Process(changed.data(), out.data(), kBlocks, 1000, false) == Cipher::TagMismatch;
      }
      EXPECT_EQ(caught, static_cast<int>(8 * stored.size()));

      for (const std::uint32_t page : {0u, 1u, 999u, 1001u, 1000u + 65536u, 0xffffffffu}) {
        EXPECT_EQ(cipher->Process(stored.data(), out.data(), kBlocks, page, false), Cipher::TagMismatch) << page;
      }
      // The area length is bound too: the same blocks read as a shorter area.
      EXPECT_EQ(cipher->Process(stored.data(), out.data(), kBlocks - 1, 1000, false), Cipher::TagMismatch);
    }
  }
}

TEST(CipherAES, KeepsOnlyNonceAndTagInAreasBelowThreeBlocks) {
  auto cipher = Keyed(256);
  const Bytes plain = Pattern(32);
  Bytes stored(32);
  Bytes out(32, 0xcc);
  ASSERT_EQ(cipher->Process(plain.data(), stored.data(), 2, 3, true), Cipher::Done);
  EXPECT_EQ(cipher->Process(stored.data(), out.data(), 2, 3, false), Cipher::Done);
  EXPECT_EQ(out, Bytes(32, 0)) << "both blocks are the reserved bytes";
  stored[31] ^= 1;
  EXPECT_EQ(cipher->Process(stored.data(), out.data(), 2, 3, false), Cipher::TagMismatch);

  // Fewer than two blocks cannot hold a nonce and a tag: nothing is done.
  for (const std::size_t blocks : {0u, 1u}) {
    for (const bool encrypt : {true, false}) {
      Bytes untouched(32, 0xcc);
      EXPECT_EQ(cipher->Process(plain.data(), untouched.data(), blocks, 3, encrypt), Cipher::NotKeyed);
      EXPECT_EQ(untouched, Bytes(32, 0xcc));
    }
  }
}
