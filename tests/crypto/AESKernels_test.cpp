// The hardware AES path gives the table path's bytes in every kernel, and
// it is the one in use from the start where the processor has it.
#include "crypto/AESKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "crypto/BlockAESCryptor.h"

using namespace crypto;
using crypto_test::Bytes;
using crypto_test::ToHex;

namespace {

// Fills n bytes by keeping the low eight bits of each 32-bit draw. With a fixed seed, every run
// sees the same keys and data, so a failure repeats.
Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes out(n);
  for (auto& b : out) {
    b = static_cast<std::uint8_t>(rng());
  }
  return out;
}

}  // namespace

TEST(AESKernels, StartsOnTheWidestPathTheProcessorHas) {
  // Expects the library's preference at start-up: vector, then hardware, then table.
  const AESPath widest = VectorAESAvailable()     ? AESPath::Vector
                         : HardwareAESAvailable() ? AESPath::Hardware
                                                  : AESPath::Table;
  EXPECT_EQ(ActiveAESPath(), widest);
  // The vector path is only reported where the hardware path is also present.
  EXPECT_TRUE(!VectorAESAvailable() || HardwareAESAvailable());
  // A path that is not available must make SelectAESPath return false and leave the active path
  // where it was. The table path is always available.
  for (const AESPath path : {AESPath::Hardware, AESPath::Vector, AESPath::Table}) {
    const bool available = path == AESPath::Table    ? true
                           : path == AESPath::Vector ? VectorAESAvailable()
                                                     : HardwareAESAvailable();
    const AESPath before = ActiveAESPath();
    EXPECT_EQ(SelectAESPath(path), available);
    EXPECT_EQ(ActiveAESPath(), available ? path : before);
  }
  // The loop ends on Table, which always succeeds. Without this line, later tests in the same
  // program would run on the table path instead of the start-up default.
  SelectAESPath(widest);
}

TEST(AESKernels, HardwarePathGivesTheTablePathBytesInEveryKernel) {
  if (!HardwareAESAvailable()) {
    GTEST_SKIP() << "no AES instructions on this processor";
  }
  const AESKernels& table = TableAESKernels();
  // Safe to dereference here because the skip above returns when the hardware kernels are absent.
  const AESKernels& hardware = *HardwareAESKernels();
  std::mt19937 rng(1197);
  for (const int bits : {128, 192, 256}) {
    // The keys are 32 bytes whatever bits is, so the same buffer is large enough for all three key
    // sizes.
    const Bytes keyE = RandomBytes(rng, 32);
    const Bytes keyA = RandomBytes(rng, 32);
    BlockAESCryptor enc;
    BlockAESCryptor dec;
    BlockAESCryptor mac;
    // enc and dec share keyE, so dec's schedule is the decryption form of enc's. mac has its own
    // key keyA.
    ASSERT_TRUE(enc.Initialize(keyE.data(), bits, true));
    ASSERT_TRUE(dec.Initialize(keyE.data(), bits, false));
    ASSERT_TRUE(mac.Initialize(keyA.data(), bits, true));
    // Both sides get enc's round count (10, 12 or 14), including for the mac and dec schedules,
    // which have the same key size.
    const int rounds = enc.Rounds();
    // Block counts around the eight-lane groups of the hardware path.
    for (const std::size_t blocks : {0u, 1u, 7u, 8u, 9u, 17u, 256u}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << blocks << " blocks");
      const Bytes in = RandomBytes(rng, 16 * blocks);
      const Bytes prefix = RandomBytes(rng, 12);
      const Bytes macStart = RandomBytes(rng, 16);
      // a and b are reused by every kernel below, and each call rewrites all 16 * blocks bytes.
      // For 0 blocks they are empty and the kernels must write nothing.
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
      // The encrypt and decrypt variants of the counter-MAC kernel share one check by pairing the
      // table and hardware function values.
      for (const auto& [tk, hk] : {std::pair<MacKernel, MacKernel>{table.counterMacEncrypt, hardware.counterMacEncrypt},
                                   std::pair<MacKernel, MacKernel>{table.counterMacDecrypt, hardware.counterMacDecrypt}}) {
        // Each side starts its chain from a copy of the same macStart. This keeps the running
        // value in macA and macB comparable, and stops one pair from inheriting the previous
        // pair's chain.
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

// Every length from 1 to 64 blocks (all tails of the eight- and sixteen-
// block groups) and whole pages, with fresh random keys, counter prefixes
// and data each time, at odd addresses and in place: the counter kernels of
// the hardware and vector paths give the table path's bytes, and the vector
// path the hardware path's.
TEST(AESKernels, CounterKernelsGiveTheTablePathBytesForEveryLength) {
  if (!HardwareAESAvailable()) {
    GTEST_SKIP() << "no AES instructions on this processor";
  }
  // The hardware path is always checked here because of the skip above. The vector path is added
  // only where the processor has it.
  std::vector<std::pair<const char*, const AESKernels*>> fast{{"hardware path", HardwareAESKernels()}};
  if (VectorAESAvailable()) {
    fast.emplace_back("vector path", VectorAESKernels());
  }
  // Lengths 1 to 64 cover every remainder of the 8- and 16-block groups. The extra values 127,
  // 255, 256 and 4095 add long runs, giving 68 lengths per key size.
  std::vector<std::size_t> lengths;
  for (std::size_t n = 1; n <= 64; ++n) {
    lengths.push_back(n);
  }
  for (const std::size_t n : {127u, 255u, 256u, 4095u}) {
    lengths.push_back(n);
  }
  std::mt19937 rng(4417);
  for (const int bits : {128, 192, 256}) {
    for (const std::size_t blocks : lengths) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << blocks << " blocks");
      const Bytes key = RandomBytes(rng, 32);
      const Bytes prefix = RandomBytes(rng, 12);
      BlockAESCryptor enc;
      ASSERT_TRUE(enc.Initialize(key.data(), bits, true));
      // One spare byte in front puts the data at an odd address.
      const Bytes in = RandomBytes(rng, 16 * blocks + 1);
      // expected is sized like in and written from offset 1. Its byte 0 stays zero, as does out's
      // below, so the whole buffers can be compared.
      Bytes expected(in.size());
      TableAESKernels().counterXor(enc.RoundKeys(), enc.Rounds(), prefix.data(), in.data() + 1,
                                   expected.data() + 1, blocks);
      std::vector<Bytes> outputs;
      for (const auto& [name, kernels] : fast) {
        Bytes out(in.size());
        kernels->counterXor(enc.RoundKeys(), enc.Rounds(), prefix.data(), in.data() + 1, out.data() + 1, blocks);
        EXPECT_EQ(ToHex(out), ToHex(expected)) << name;
        // For the in-place run, byte 0 still holds the random spare byte, so only the 16 * blocks
        // bytes after it are compared.
        Bytes inPlace = in;
        kernels->counterXor(enc.RoundKeys(), enc.Rounds(), prefix.data(), inPlace.data() + 1, inPlace.data() + 1,
                            blocks);
        EXPECT_EQ(ToHex(inPlace.data() + 1, 16 * blocks), ToHex(expected.data() + 1, 16 * blocks))
            << name << ", in place";
        outputs.push_back(std::move(out));
      }
      // Two outputs exist only when the vector path was added. The cross-path check is then made
      // directly, as well as through the table path.
      if (outputs.size() == 2) {
        EXPECT_EQ(outputs[0], outputs[1]) << "vector path against hardware path";
      }
    }
  }
}
