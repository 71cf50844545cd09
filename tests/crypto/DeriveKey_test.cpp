// DeriveKey gives the keys of the file format. The expected values were
// computed independently of this code: S written out in full, BCC as the
// last block of AES-CBC with a zero IV, and the AES of a separate tool.
#include "crypto/DeriveKey.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace crypto;
using namespace crypto_test;

namespace {

struct Known {
  std::uint8_t label;
  const char* material;
  std::size_t keyBytes;
  const char* key;
};

const Known kKnown[] = {
    {kLabelEncryption, "correct horse", 16, "70db6a0d3765ed0f256817b61201c0c2"},
    // The last 8 bytes are bytes 16-23 of T.
    {kLabelAuthentication, "correct horse", 24, "e735bc1b0466463171958e0b4dc143f2eff5a3c1cae6c1de"},
    // Two equal halves.
    {kLabelNonce, "correct horse", 32, "2099fe8bfd9c68a333b6f3ecc6d3f3392099fe8bfd9c68a333b6f3ecc6d3f339"},
    {kLabelEncryption, "", 32, "6fd03f227f753eefa7ef4bb8967d3c626fd03f227f753eefa7ef4bb8967d3c62"},
};

}  // namespace

TEST(DeriveKey, GivesTheKeysOfTheFileFormat) {
  const Bytes salt = TestSalt();
  for (const auto& row : kKnown) {
    SCOPED_TRACE(testing::Message() << row.keyBytes << " bytes, label " << row.label);
    const std::string_view material = row.material;
    Bytes key(row.keyBytes);
    ASSERT_TRUE(DeriveKey(row.label, salt.data(), reinterpret_cast<const std::uint8_t*>(material.data()),
                          material.size(), row.keyBytes, key.data()));
    EXPECT_EQ(ToHex(key), row.key);
  }
}

TEST(DeriveKey, RefusesOtherKeyLengthsWithoutWriting) {
  const Bytes salt = TestSalt();
  for (const std::size_t keyBytes : {0u, 8u, 20u, 31u, 33u, 64u}) {
    Bytes key(64, 0xee);
    EXPECT_FALSE(DeriveKey(kLabelEncryption, salt.data(), salt.data(), 4, keyBytes, key.data())) << keyBytes;
    EXPECT_EQ(key, Bytes(64, 0xee));
  }
}
