// cipher_c: the C face of the page cipher, as the codec uses it.
#include "crypto/cipher_c.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "cipher_c_roundtrip.h"

// Each password runs the whole round trip in C-compiled code: "pw" takes the default algorithm and
// the others name one explicitly. A nonzero result names the step of cipher_c_roundtrip that
// failed and is printed with the password.
TEST(CipherC, RoundTripsAPageFromCForEveryAlgorithm) {
  for (const char* password : {"pw", "aes-128:pw", "aes-192:pw", "aes-ctr-128:pw", "aes-ctr-192:pw",
                               "aes-ctr-256:pw", "aes-ecb-128:pw", "aes-ecb-192:pw", "aes-ecb-256:pw"}) {
    EXPECT_EQ(cipher_c_roundtrip(password), 0) << password;
  }
}

// mb_cipher_find matches the prefix without regard to case and needs a colon after the size.
// "aes-128x" is not found, yet it still fills in class AES with 32 key bytes, whose name reads
// "aes-256".
TEST(CipherC, FindsTheAlgorithmOrFillsInTheDefault) {
  struct Row {
    const char* key;
    int found;
    int cls;
    int keyBytes;
    const char* name;
  };
  const Row rows[] = {
      {"Aes-Ctr-192:x", 1, MB_CIPHER_AES_CTR, 24, "aes-ctr-192"},
      {"aes-ecb-128:", 1, MB_CIPHER_AES_ECB, 16, "aes-ecb-128"},
      {"aes-128x", 0, MB_CIPHER_AES, 32, "aes-256"},
      {"", 0, MB_CIPHER_AES, 32, "aes-256"},
  };
  for (const auto& row : rows) {
    // Both outputs start at -1, so a lookup that wrote nothing would show up as a mismatch.
    int cls = -1;
    int keyBytes = -1;
    EXPECT_EQ(mb_cipher_find(row.key, static_cast<int>(std::strlen(row.key)), &cls, &keyBytes), row.found) << row.key;
    EXPECT_EQ(cls, row.cls) << row.key;
    EXPECT_EQ(keyBytes, row.keyBytes) << row.key;
    EXPECT_STREQ(mb_cipher_name(cls, keyBytes), row.name);
  }
  EXPECT_EQ(mb_cipher_reserve(MB_CIPHER_AES), 32);
  EXPECT_EQ(mb_cipher_reserve(MB_CIPHER_AES_CTR), 16);
  EXPECT_EQ(mb_cipher_reserve(MB_CIPHER_AES_ECB), 0);
  // The reserve differs by class, and an unknown class yields -1.
  EXPECT_EQ(mb_cipher_reserve(7), -1);
  EXPECT_EQ(mb_cipher_name(MB_CIPHER_AES, 0), nullptr);
  EXPECT_STREQ(mb_cipher_names(),
               "aes-128;aes-192;aes-256;aes-ctr-128;aes-ctr-192;aes-ctr-256;aes-ecb-128;aes-ecb-192;aes-ecb-256");
}

TEST(CipherC, RefusesUnknownClassesAndBadKeySizes) {
  // Classes 0 and 4 lie outside the known ones, so creation returns null; mb_cipher_free is then
  // called with null.
  EXPECT_EQ(mb_cipher_create(0), nullptr);
  EXPECT_EQ(mb_cipher_create(4), nullptr);
  mb_cipher_free(nullptr);

  mb_cipher* p = mb_cipher_create(MB_CIPHER_AES_CTR);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mb_cipher_class(p), MB_CIPHER_AES_CTR);
  const crypto_test::Bytes salt = crypto_test::TestSalt();
  // A 100-bit key is refused with 1, and the cipher stays unkeyed, so processing reports
  // MB_CIPHER_NOT_KEYED until a 128-bit key is accepted.
  EXPECT_EQ(mb_cipher_initialize(p, "pw", 2, salt.data(), 100), 1);
  unsigned char in[64] = {};
  unsigned char out[64] = {};
  EXPECT_EQ(mb_cipher_process(p, in, out, 4, 1, 1), MB_CIPHER_NOT_KEYED);
  EXPECT_EQ(mb_cipher_initialize(p, "pw", 2, salt.data(), 128), 0);
  EXPECT_EQ(mb_cipher_process(p, in, out, 4, 1, 1), MB_CIPHER_DONE);
  mb_cipher_free(p);
}
