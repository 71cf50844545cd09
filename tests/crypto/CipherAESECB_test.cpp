// CipherAESECB, the block mode: each block by itself, whatever the page.
#include "crypto/CipherAESECB.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace crypto;
using namespace crypto_test;

TEST(CipherAESECB, EncryptsEachBlockByItselfWhateverThePage) {
  CipherAESECB cipher;
  const Bytes salt = TestSalt();
  cipher.Initialize("pw", 2, salt.data(), salt.size(), 192);
  Bytes plain = Pattern(48);
  // Making block 2 equal to block 0 lets the check below show that equal plaintext blocks give
  // equal ciphertext: there is no chaining.
  std::copy(plain.begin(), plain.begin() + 16, plain.begin() + 32);  // block 2 = block 0
  Bytes onPage1(48);
  Bytes onPage9(48);
  // The block mode reports Unverified when encrypting too, and pages 1 and 9 must give identical
  // bytes.
  EXPECT_EQ(cipher.Process(plain.data(), onPage1.data(), 3, 1, true), Cipher::Unverified);
  EXPECT_EQ(cipher.Process(plain.data(), onPage9.data(), 3, 9, true), Cipher::Unverified);
  EXPECT_EQ(onPage1, onPage9);
  EXPECT_EQ(Bytes(onPage1.begin(), onPage1.begin() + 16), Bytes(onPage1.begin() + 32, onPage1.end()));
  // An empty area still reports Unverified, unlike the nonce modes, which reject areas too short
  // for their reserved bytes.
  EXPECT_EQ(cipher.Process(plain.data(), onPage1.data(), 0, 1, true), Cipher::Unverified) << "an empty area";
}
