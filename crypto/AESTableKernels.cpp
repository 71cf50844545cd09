// AESTableKernels: the portable AES path. Each round is four lookups per
// column in the rotated tables Te / Td and the round-key XOR; the last round
// uses the S-box alone. The state and round keys are column words as
// described in AESTables.h. Table lookups depend on the data, so this path
// is not constant-time; it is the fallback where the processor has no AES
// instructions.
#include "crypto/AESKernels.h"

#include "crypto/AESTables.h"
#include "crypto/ByteOrder.h"

namespace crypto {
namespace {

using aes_tables::InvSbox;
using aes_tables::Sbox;
using aes_tables::Td;
using aes_tables::Te;

std::uint32_t load32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void store32(std::uint8_t* p, std::uint32_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Byte of row r of a column word.
constexpr std::size_t row(std::uint32_t w, int r) noexcept {
  return (w >> (8 * r)) & 0xff;
}

// One block, in and out possibly the same. Encryption: ShiftRows takes row
// r of output column c from input column c + r, the round tables are Te and
// the last round uses Sbox. Decryption (equivalent inverse cipher): the
// column is c - r, the tables Td and InvSbox.
template <bool Decrypt>
void cryptBlock(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out) noexcept {
  const auto& table = Decrypt ? Td : Te;
  const auto& box = Decrypt ? InvSbox : Sbox;
  const auto from = [](int c, int r) { return static_cast<std::size_t>((Decrypt ? c - r : c + r) & 3); };
  std::uint32_t s[4];
  for (int c = 0; c < 4; ++c) {
    s[c] = load32(in + 4 * c) ^ rk[c];
  }
  for (int round = 1; round < rounds; ++round) {
    rk += 4;
    std::uint32_t t[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
      t[c] = table[0][row(s[from(c, 0)], 0)] ^ table[1][row(s[from(c, 1)], 1)] ^ table[2][row(s[from(c, 2)], 2)] ^
             table[3][row(s[from(c, 3)], 3)] ^ rk[c];
    }
    for (int c = 0; c < 4; ++c) {
      s[c] = t[c];
    }
  }
  rk += 4;
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    std::uint32_t w = 0;
    for (int r = 0; r < 4; ++r) {
      w |= static_cast<std::uint32_t>(box[row(s[from(c, r)], r)]) << (8 * r);
    }
    store32(out + 4 * c, w ^ rk[c]);
  }
}

void encryptBlock(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out) noexcept {
  cryptBlock<false>(rk, rounds, in, out);
}

void xorBlock(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out) noexcept {
  for (int j = 0; j < 16; ++j) {
    out[j] = static_cast<std::uint8_t>(a[j] ^ b[j]);
  }
}

// prefix[0..11] || BE32(i)
void counterBlock(const std::uint8_t* prefix, std::uint32_t i, std::uint8_t* block) noexcept {
  for (int j = 0; j < 12; ++j) {
    block[j] = prefix[j];
  }
  StoreBE32(block + 12, i);
}

template <bool Decrypt>
void cryptBlocks(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out,
                 std::size_t blocks) noexcept {
  for (std::size_t i = 0; i < blocks; ++i) {
    cryptBlock<Decrypt>(rk, rounds, in + 16 * i, out + 16 * i);
  }
}

void counterXor(const std::uint32_t* rk, int rounds, const std::uint8_t* prefix, const std::uint8_t* in,
                std::uint8_t* out, std::size_t blocks) noexcept {
  std::uint8_t ks[16];
  for (std::size_t i = 0; i < blocks; ++i) {
    counterBlock(prefix, static_cast<std::uint32_t>(i), ks);
    encryptBlock(rk, rounds, ks, ks);
    xorBlock(in + 16 * i, ks, out + 16 * i);
  }
}

void counterMacEncrypt(const std::uint32_t* ke, const std::uint32_t* ka, int rounds, const std::uint8_t* prefix,
                       const std::uint8_t* in, std::uint8_t* out, std::size_t blocks, std::uint8_t* mac) noexcept {
  std::uint8_t ks[16];
  for (std::size_t i = 0; i < blocks; ++i) {
    counterBlock(prefix, static_cast<std::uint32_t>(i), ks);
    encryptBlock(ke, rounds, ks, ks);
    xorBlock(in + 16 * i, ks, out + 16 * i);
    xorBlock(mac, out + 16 * i, mac);
    encryptBlock(ka, rounds, mac, mac);
  }
}

void counterMacDecrypt(const std::uint32_t* ke, const std::uint32_t* ka, int rounds, const std::uint8_t* prefix,
                       const std::uint8_t* in, std::uint8_t* out, std::size_t blocks, std::uint8_t* mac) noexcept {
  std::uint8_t ks[16];
  for (std::size_t i = 0; i < blocks; ++i) {
    xorBlock(mac, in + 16 * i, mac);  // before out is written: out may be in
    encryptBlock(ka, rounds, mac, mac);
    counterBlock(prefix, static_cast<std::uint32_t>(i), ks);
    encryptBlock(ke, rounds, ks, ks);
    xorBlock(in + 16 * i, ks, out + 16 * i);
  }
}

constexpr AESKernels kTableKernels{&cryptBlocks<false>, &cryptBlocks<true>, &counterXor, &counterMacEncrypt,
                                   &counterMacDecrypt};

}  // namespace

const AESKernels& TableAESKernels() noexcept {
  return kTableKernels;
}

}  // namespace crypto
