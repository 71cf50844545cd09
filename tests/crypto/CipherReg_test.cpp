// CipherReg chooses the algorithm from the key bytes, names algorithms and
// makes ciphers of each class.
#include "crypto/CipherReg.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "crypto/CipherAES.h"
#include "crypto/CipherAESCTR.h"
#include "crypto/CipherAESECB.h"

using namespace crypto;
using namespace crypto_test;

TEST(CipherReg, ChoosesTheAlgorithmFromThePasswordPrefix) {
  struct Row {
    const char* why;
    std::string_view key;
    const char* chosen;  // null: no entry, the caller takes the default
  };
  const Row rows[] = {
      {"no prefix", "secret", nullptr},
      {"empty key", "", nullptr},
      {"name and text", "aes-256:secret", "aes-256"},
      {"every entry, first", "aes-128:x", "aes-128"},
      {"every entry, last", "aes-ecb-256:x", "aes-ecb-256"},
      {"letter case ignored", "AES-Ctr-192:secret", "aes-ctr-192"},
      {"no colon", "aes-128secret", nullptr},
      {"space before the colon", "aes-128 :secret", nullptr},
      {"name alone", "aes-256", nullptr},
      {"unknown name with colon", "aes-512:secret", nullptr},
      {"name and colon alone", "aes-ctr-128:", "aes-ctr-128"},
      {"longer name never matches a shorter one", "aes-128-ctr:x", nullptr},
      {"counter name past the short names", "aes-ctr-128:aes-128:", "aes-ctr-128"},
      {"colon first", ":aes-256:", nullptr},
      {"later colons kept in the material", "aes-192:a:b", "aes-192"},
      {"bytes after the colon are not looked at", "aes-128:\xff", "aes-128"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The key is passed as pointer and length; later rows check that nothing past the colon is
    // examined.
    const CipherReg* reg = FindCipher(row.key.data(), row.key.size());
    if (row.chosen == nullptr) {
      EXPECT_EQ(reg, nullptr);
    } else {
      ASSERT_NE(reg, nullptr);
      // The stored name is lower case even when the key prefix used mixed case.
      EXPECT_EQ(reg->FName, row.chosen);
    }
  }
  // A length of 7 stops before the colon, so there is no match even though the character is
  // present in memory.
  EXPECT_EQ(FindCipher("aes-128:", 7), nullptr) << "the length, not a zero byte, ends the key";
  EXPECT_EQ(DefaultCipher().FName, "aes-256");
  EXPECT_EQ(DefaultCipher().FClass, CipherClass::AES);
  EXPECT_EQ(DefaultCipher().FKeyLen, 32);
}

// The prefix selects the algorithm but is also key material: "aes-256:x",
// "AES-256:x" and "x" choose the same algorithm and give three keys.
TEST(CipherReg, KeepsThePrefixInTheKeyMaterial) {
  const std::string_view passwords[] = {"secret", "aes-256:secret", "AES-256:secret"};
  const Bytes plain = Pattern(256);
  // Writer and reader form a 3 by 3 grid. All three resolve to aes-256 ("secret" through the
  // default), yet only the diagonal reads back. So the prefix, including its letter case, is part
  // of the key.
  for (std::size_t writer = 0; writer < 3; ++writer) {
    const CipherReg* found = FindCipher(passwords[writer].data(), passwords[writer].size());
    const CipherReg& reg = found != nullptr ? *found : DefaultCipher();
    EXPECT_EQ(reg.FName, "aes-256");
    Bytes stored(plain.size());
    ASSERT_EQ(KeyedCipher(reg, passwords[writer])->Process(plain.data(), stored.data(), 16, 2, true), Cipher::Done);
    for (std::size_t reader = 0; reader < 3; ++reader) {
      Bytes out(plain.size());
      EXPECT_EQ(KeyedCipher(reg, passwords[reader])->Process(stored.data(), out.data(), 16, 2, false),
                writer == reader ? Cipher::Done : Cipher::TagMismatch)
          << passwords[writer] << " read with " << passwords[reader];
    }
  }
}

TEST(CipherReg, NamesTheFirstEntryOfAClassAndKeyLength) {
  for (const CipherReg& reg : CipherRegistry()) {
    // The returned name must match the entry's text.
    EXPECT_STREQ(CipherName(reg.FClass, reg.FKeyLen), reg.FName.data());
    // The pointer must equal the entry's FBytes, not just hold the same characters.
    EXPECT_EQ(CipherName(reg.FClass, reg.FKeyLen), reg.FBytes) << "the same narrow name every time";
  }
  // A key length no entry has (0 bytes, or 20 for the counter class) yields a null name.
  EXPECT_EQ(CipherName(CipherClass::AES, 0), nullptr);
  EXPECT_EQ(CipherName(CipherClass::AESCTR, 20), nullptr);
  // The names are joined with semicolons in registry order, nine in all.
  EXPECT_EQ(CipherNames(),
            "aes-128;aes-192;aes-256;aes-ctr-128;aes-ctr-192;aes-ctr-256;aes-ecb-128;aes-ecb-192;aes-ecb-256");
}

TEST(CipherReg, MakesCiphersAndReservesBytesPerClass) {
  struct Row {
    CipherClass cls;
    int reserve;
  };
  // Reserved bytes per class: 32 for the authenticated mode, 16 for counter mode, none for the
  // block mode.
  for (const auto& row : {Row{CipherClass::AES, 32}, Row{CipherClass::AESCTR, 16}, Row{CipherClass::AESECB, 0}}) {
    EXPECT_EQ(ReserveLength(row.cls), row.reserve);
    const auto cipher = CreateCipher(row.cls);
    ASSERT_NE(cipher, nullptr);
    EXPECT_EQ(cipher->ClassOf(), row.cls);
    // A freshly created cipher stays unkeyed until Initialize succeeds.
    EXPECT_FALSE(cipher->Keyed());
  }
  // The static ReserveLength of each class must agree with the class-keyed function above, and the
  // base class reserves nothing.
  EXPECT_EQ(Cipher::ReserveLength(), 0);
  EXPECT_EQ(CipherAES::ReserveLength(), 32);
  EXPECT_EQ(CipherAESCTR::ReserveLength(), 16);
  EXPECT_EQ(CipherAESECB::ReserveLength(), 0);
}
