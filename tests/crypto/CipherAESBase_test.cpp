// CipherAESBase: the nonce generator of each object starts from the random
// source, so two objects with one key never draw the same nonces.
#include "crypto/CipherAESBase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "crypto/RandomSource.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// Counters updated by CountingSource; the test resets them just before use.
int g_randomCalls = 0;
int g_randomBytes = 0;

// Stands in as the random source: it counts calls and bytes, and fills the output with 0x42 so the
// draw is deterministic.
void CountingSource(int n, void* out) {
  ++g_randomCalls;
  g_randomBytes += n;
  std::fill_n(static_cast<std::uint8_t*>(out), n, 0x42);
}

}  // namespace

TEST(CipherAESBase, SeedsEachObjectWithSixteenBytesFromTheRandomSource) {
  SetRandomSource(&CountingSource);
  g_randomCalls = 0;
  g_randomBytes = 0;
  // All nine registry entries are keyed. Only the six of the two nonce modes (three key sizes
  // each) are expected to draw.
  for (const CipherReg& reg : CipherRegistry()) {
    KeyedCipher(reg, "pw");
  }
  // The counting source is dropped before the checks, so no later test draws from it.
  SetRandomSource(nullptr);
  // 6 objects times 16 bytes gives the 96 bytes expected below.
  EXPECT_EQ(g_randomCalls, 6) << "one draw per object of the two nonce modes";
  EXPECT_EQ(g_randomBytes, 6 * 16);
}

TEST(CipherAESBase, TwoObjectsWithOneKeyDrawDifferentNonces) {
  const Bytes plain = Pattern(64);
  for (const char* name : {"aes-256", "aes-ctr-256"}) {
    const std::string prefix = std::string(name) + ":";
    // FindCipher only matches a name followed by a colon, so the colon is appended here.
    const CipherReg* reg = FindCipher(prefix.data(), prefix.size());
    ASSERT_NE(reg, nullptr);
    std::set<Bytes> nonces;
    for (int object = 0; object < 8; ++object) {
      auto cipher = KeyedCipher(*reg, "same key");
      Bytes stored(64);
      cipher->Process(plain.data(), stored.data(), 4, 1, true);
      // The first 16 stored bytes are the nonce. Eight objects with one key must give eight
      // different values.
      nonces.insert(Bytes(stored.begin(), stored.begin() + 16));
    }
    EXPECT_EQ(nonces.size(), 8u) << name;
  }
}
