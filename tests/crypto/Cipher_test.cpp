// What every page cipher does, for all nine registry entries on every AES
// path: round trips, known stored areas, unkeyed and wrong-key results, a
// fresh image per encryption in the nonce modes, and no allocation.
#include "crypto/Cipher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TestSupport.h"
#include "crypto/CipherReg.h"

using namespace crypto;
using namespace crypto_test;

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kBlocks = kPage / 16;

// The result of a correct decryption: Done where a tag is checked.
int DecryptResult(CipherClass cls) {
  return cls == CipherClass::AES ? Cipher::Done : Cipher::Unverified;
}

int EncryptResult(CipherClass cls) {
  return cls == CipherClass::AESECB ? Cipher::Unverified : Cipher::Done;
}

// The plaintext as it reads back: the reserved bytes at the end are zeros.
Bytes ReadBack(Bytes plain, CipherClass cls) {
  std::fill(plain.end() - ReserveLength(cls), plain.end(), 0);
  return plain;
}

std::atomic<long> g_allocations{0};

}  // namespace

// Counts every allocation of this test program. Kept out of line so that
// the compiler does not pair an inlined new with the free below.
[[gnu::noinline]] void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n != 0 ? n : 1)) {
    return p;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

TEST(Cipher, RoundTripsEveryAlgorithmAcrossEveryPairOfPaths) {
  const Bytes plain = Pattern(kPage);
  const auto paths = AvailablePaths();
  for (const CipherReg& reg : CipherRegistry()) {
    for (const auto writePath : paths) {
      for (const auto readPath : paths) {
        SCOPED_TRACE(testing::Message() << reg.FName << ", written on the " << PathName(writePath)
                                        << ", read on the " << PathName(readPath));
        Bytes stored(kPage);
        Bytes out(kPage);
        {
          ScopedAESPath scoped(writePath);
          ASSERT_EQ(KeyedCipher(reg, "pw")->Process(plain.data(), stored.data(), kBlocks, 9, true),
                    EncryptResult(reg.FClass));
        }
        ScopedAESPath scoped(readPath);
        ASSERT_EQ(KeyedCipher(reg, "pw")->Process(stored.data(), out.data(), kBlocks, 9, false),
                  DecryptResult(reg.FClass));
        EXPECT_EQ(out, ReadBack(plain, reg.FClass));
      }
    }
  }
}

// Stored areas computed independently of this code (see DeriveKey_test);
// the plaintext is Pattern(), the salt TestSalt(), the nonce 10 11 ... 1f.
TEST(Cipher, DecryptsKnownStoredAreasOnEveryPath) {
  struct Known {
    const char* password;
    std::uint32_t page;
    const char* stored;
    std::size_t plainBlocks;
  };
  const Known known[] = {
      {"pw", 7,  // the default, aes-256
       "101112131415161718191a1b1c1d1e1ff6a5dfa4f3e6393de4d8427d21dcf95adae0c651f0ee5a79a008261ef647f614"
       "39f1e4e976c1447a5fb50509deabb8d85c524d3428701338147cbc518ce02942",
       3},
      {"aes-ctr-128:pw", 3,
       "101112131415161718191a1b1c1d1e1f514cfe4d86d2eeed330bea137d87a325b8becfd7fba06e0ba68aae850095dfe5"
       "65b5987bcedd3dffaa5174d9a1ef44dc",
       3},
      {"AES-ECB-192:pw", 1,
       "24f3e3fd021d21744de03bd36a617d273eed64a190f5944a4381159b3f0b84f28a18bc579488ccd358bcdf1d21c6c78a", 3},
  };
  for (const auto path : AvailablePaths()) {
    ScopedAESPath scoped(path);
    for (const auto& row : known) {
      SCOPED_TRACE(testing::Message() << row.password << ", " << PathName(path));
      const std::string_view password = row.password;
      const CipherReg* found = FindCipher(password.data(), password.size());
      const CipherReg& reg = found != nullptr ? *found : DefaultCipher();
      const Bytes stored = FromHex(row.stored);
      Bytes out(stored.size());
      EXPECT_EQ(KeyedCipher(reg, password)->Process(stored.data(), out.data(), stored.size() / 16, row.page, false),
                DecryptResult(reg.FClass));
      Bytes expected = Pattern(16 * row.plainBlocks);
      expected.resize(stored.size(), 0);
      EXPECT_EQ(out, expected);
    }
  }
}

TEST(Cipher, DoesNothingUntilKeyedAndStaysUnkeyedOnBadParameters) {
  const Bytes salt = TestSalt();
  const Bytes plain = Pattern(kPage);
  struct Keying {
    const char* what;
    std::size_t saltLength;
    int keySize;  // 0: not keyed at all
  };
  const Keying keyings[] = {
      {"never keyed", 16, 0}, {"64-bit key", 16, 64}, {"512-bit key", 16, 512}, {"8-byte salt", 8, 256}};
  for (const CipherClass cls : {CipherClass::AES, CipherClass::AESCTR, CipherClass::AESECB}) {
    for (const auto& keying : keyings) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(cls) << ", " << keying.what);
      auto cipher = CreateCipher(cls);
      cipher->Initialize("pw", 2, salt.data(), 16, 256);  // a good key first: a bad one must remove it
      if (keying.keySize != 0) {
        cipher->Initialize("pw", 2, salt.data(), keying.saltLength, keying.keySize);
      } else {
        cipher->Clear();
      }
      EXPECT_FALSE(cipher->Keyed());
      for (const bool encrypt : {true, false}) {
        Bytes out(kPage, 0xcc);
        EXPECT_EQ(cipher->Process(plain.data(), out.data(), kBlocks, 2, encrypt), Cipher::NotKeyed);
        EXPECT_EQ(out, Bytes(kPage, 0xcc)) << "nothing written";
      }
    }
  }
}

// A wrong key is caught only by the authenticated mode; the same object
// keyed again with the right key then reads the page.
TEST(Cipher, ReadsWithAWrongKeyThenKeyedAgainWithTheRightOne) {
  const Bytes plain = Pattern(kPage);
  const Bytes salt = TestSalt();
  for (const CipherReg& reg : CipherRegistry()) {
    SCOPED_TRACE(reg.FName);
    Bytes stored(kPage);
    Bytes out(kPage);
    KeyedCipher(reg, "right")->Process(plain.data(), stored.data(), kBlocks, 5, true);
    auto reader = KeyedCipher(reg, "wrong");
    EXPECT_EQ(reader->Process(stored.data(), out.data(), kBlocks, 5, false),
              reg.FClass == CipherClass::AES ? Cipher::TagMismatch : Cipher::Unverified);
    EXPECT_NE(out, ReadBack(plain, reg.FClass));

    reader->Initialize("right", 5, salt.data(), salt.size(), reg.FKeyLen * 8);
    EXPECT_EQ(reader->Process(stored.data(), out.data(), kBlocks, 5, false), DecryptResult(reg.FClass));
    EXPECT_EQ(out, ReadBack(plain, reg.FClass));
  }
}

TEST(Cipher, GivesAFreshImagePerEncryptionInTheNonceModesOnly) {
  const Bytes plain = Pattern(kPage);
  for (const CipherReg& reg : CipherRegistry()) {
    SCOPED_TRACE(reg.FName);
    auto cipher = KeyedCipher(reg, "pw");
    Bytes first(kPage);
    Bytes second(kPage);
    cipher->Process(plain.data(), first.data(), kBlocks, 4, true);
    cipher->Process(plain.data(), second.data(), kBlocks, 4, true);
    if (reg.FClass == CipherClass::AESECB) {
      EXPECT_EQ(first, second);
    } else {
      EXPECT_NE(Bytes(first.begin(), first.begin() + 16), Bytes(second.begin(), second.begin() + 16)) << "nonce";
      EXPECT_NE(Bytes(first.begin() + 16, first.end() - 16), Bytes(second.begin() + 16, second.end() - 16));
    }
  }
}

TEST(Cipher, InitializeAndProcessAllocateNothing) {
  const Bytes plain = Pattern(kPage);
  Bytes stored(kPage);
  Bytes out(kPage);
  for (const auto path : AvailablePaths()) {
    ScopedAESPath scoped(path);
    for (const CipherReg& reg : CipherRegistry()) {
      auto cipher = CreateCipher(reg.FClass);
      const Bytes salt = TestSalt();
      const long before = g_allocations.load();
      cipher->Initialize("pw", 2, salt.data(), salt.size(), reg.FKeyLen * 8);
      for (std::uint32_t page = 1; page <= 4; ++page) {
        cipher->Process(plain.data(), stored.data(), kBlocks, page, true);
        cipher->Process(stored.data(), out.data(), kBlocks, page, false);
      }
      EXPECT_EQ(g_allocations.load() - before, 0) << reg.FName << ", " << PathName(path);
    }
  }
}
