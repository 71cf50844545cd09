// The hardware AES path gives the table path's bytes in every kernel, and
// it is the one in use from the start where the processor has it.
#include "crypto/AESKernels.h"

#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "crypto/BlockAESCryptor.h"

using namespace crypto;
using crypto_test::Bytes;

namespace {

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes out(n);
  for (auto& b : out) {
    b = static_cast<std::uint8_t>(rng());
  }
  return out;
}

}  // namespace

TEST(AESKernels, StartsOnTheHardwarePathWhereTheProcessorHasIt) {
  EXPECT_EQ(ActiveAESPath(), HardwareAESAvailable() ? AESPath::Hardware : AESPath::Table);
  EXPECT_EQ(SelectAESPath(AESPath::Hardware), HardwareAESAvailable());
}

TEST(AESKernels, HardwarePathGivesTheTablePathBytesInEveryKernel) {
  if (!HardwareAESAvailable()) {
    GTEST_SKIP() << "no AES instructions on this processor";
  }
  const AESKernels& table = TableAESKernels();
  const AESKernels& hardware = *HardwareAESKernels();
  std::mt19937 rng(1197);
  for (const int bits : {128, 192, 256}) {
    const Bytes keyE = RandomBytes(rng, 32);
    const Bytes keyA = RandomBytes(rng, 32);
    BlockAESCryptor enc;
    BlockAESCryptor dec;
    BlockAESCryptor mac;
    ASSERT_TRUE(enc.Initialize(keyE.data(), bits, true));
    ASSERT_TRUE(dec.Initialize(keyE.data(), bits, false));
    ASSERT_TRUE(mac.Initialize(keyA.data(), bits, true));
    const int rounds = enc.Rounds();
    // Block counts around the eight-lane groups of the hardware path.
    for (const std::size_t blocks : {0u, 1u, 7u, 8u, 9u, 17u, 256u}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << blocks << " blocks");
      const Bytes in = RandomBytes(rng, 16 * blocks);
      const Bytes prefix = RandomBytes(rng, 12);
      const Bytes macStart = RandomBytes(rng, 16);
      Bytes a(in.size());
      Bytes b(in.size());

      table.encryptBlocks(enc.RoundKeys(), rounds, in.data(), a.data(), blocks);
      hardware.encryptBlocks(enc.RoundKeys(), rounds, in.data(), b.data(), blocks);
      EXPECT_EQ(a, b) << "encryptBlocks";

      table.decryptBlocks(dec.RoundKeys(), rounds, in.data(), a.data(), blocks);
      hardware.decryptBlocks(dec.RoundKeys(), rounds, in.data(), b.data(), blocks);
      EXPECT_EQ(a, b) << "decryptBlocks";

      table.counterXor(enc.RoundKeys(), rounds, prefix.data(), in.data(), a.data(), blocks);
      hardware.counterXor(enc.RoundKeys(), rounds, prefix.data(), in.data(), b.data(), blocks);
      EXPECT_EQ(a, b) << "counterXor";

      using MacKernel = decltype(table.counterMacEncrypt);
      for (const auto& [tk, hk] : {std::pair<MacKernel, MacKernel>{table.counterMacEncrypt, hardware.counterMacEncrypt},
                                   std::pair<MacKernel, MacKernel>{table.counterMacDecrypt, hardware.counterMacDecrypt}}) {
        Bytes macA = macStart;
        Bytes macB = macStart;
        tk(enc.RoundKeys(), mac.RoundKeys(), rounds, prefix.data(), in.data(), a.data(), blocks, macA.data());
        hk(enc.RoundKeys(), mac.RoundKeys(), rounds, prefix.data(), in.data(), b.data(), blocks, macB.data());
        EXPECT_EQ(a, b) << "counter-MAC output";
        EXPECT_EQ(macA, macB) << "counter-MAC chain";
      }
    }
  }
}
