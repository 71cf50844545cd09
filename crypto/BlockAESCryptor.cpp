// BlockAESCryptor: the FIPS-197 key expansion and the schedule of the
// equivalent inverse cipher; the block work itself runs in AESKernels.
#include "crypto/BlockAESCryptor.h"

#include <bit>
#include <cassert>
#include <utility>

#include "crypto/AESKernels.h"
#include "crypto/AESTables.h"
#include "crypto/SecureWipe.h"

namespace crypto {
namespace {

using aes_tables::Rcon;
using aes_tables::Sbox;
using aes_tables::Td;

// Applies the S-box to each of the four bytes, keeping every byte in its row.
std::uint32_t subWord(std::uint32_t w) noexcept {
  return static_cast<std::uint32_t>(Sbox[w & 0xff]) | (static_cast<std::uint32_t>(Sbox[(w >> 8) & 0xff]) << 8) |
         (static_cast<std::uint32_t>(Sbox[(w >> 16) & 0xff]) << 16) |
         (static_cast<std::uint32_t>(Sbox[w >> 24]) << 24);
}

// InvMixColumns of one column: Td holds InvMixColumns after InvSubBytes,
// so the S-box lookup first cancels the InvSubBytes.
std::uint32_t invMixColumn(std::uint32_t w) noexcept {
  // Td[j][x] was built from InvSbox[x], so indexing it with Sbox[b] yields the InvMixColumns
  // contribution of b itself in row j.
  return Td[0][Sbox[w & 0xff]] ^ Td[1][Sbox[(w >> 8) & 0xff]] ^ Td[2][Sbox[(w >> 16) & 0xff]] ^
         Td[3][Sbox[w >> 24]];
}

}  // namespace

BlockAESCryptor::~BlockAESCryptor() {
  wipe();
}

void BlockAESCryptor::wipe() noexcept {
  SecureWipeObject(FRK);
  FRounds = 0;
  FInitialized = false;
  FEncrypt = false;
}

bool BlockAESCryptor::Initialize(const void* AKey, int AKeySize, bool AEncrypt) noexcept {
  // Wiping first means a rejected size leaves the object uninitialised, with no old key material.
  wipe();
  int nk = 0;  // key length in 32-bit words
  switch (AKeySize) {
    case 128: nk = 4; break;
    case 192: nk = 6; break;
    case 256: nk = 8; break;
    default: return false;
  }
  // For example, a 128-bit key gives nk = 4, 10 rounds and 44 words. A 256-bit key gives 14 rounds
  // and 60 words, the full TKeyArray.
  FRounds = nk + 6;
  const int total = 4 * (FRounds + 1);
  const auto* key = static_cast<const std::uint8_t*>(AKey);
  for (int i = 0; i < nk; ++i) {
    const std::uint8_t* p = key + 4 * i;
    // Column words are little-endian loads of the key bytes, the form both kernel paths expect.
    FRK[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                       (static_cast<std::uint32_t>(p[2]) << 16) |
                                       (static_cast<std::uint32_t>(p[3]) << 24);
  }
  for (int i = nk; i < total; ++i) {
    std::uint32_t temp = FRK[static_cast<std::size_t>(i - 1)];
    // The Rcon index i / nk stays within 1 ... 10: at most 40 / 4 = 10 for AES-128, and 48 / 6 = 8
    // and 56 / 8 = 7 for the larger keys.
    if (i % nk == 0) {
      // RotWord moves byte 1 to byte 0: a right rotation of the column word.
      temp = subWord(std::rotr(temp, 8)) ^ Rcon[static_cast<std::size_t>(i / nk)];
    } else if (nk > 6 && i % nk == 4) {
      // Only AES-256 (nk = 8) takes this extra SubWord, at i = 12, 20, ..., halfway through each
      // key group.
      temp = subWord(temp);
    }
    FRK[static_cast<std::size_t>(i)] = FRK[static_cast<std::size_t>(i - nk)] ^ temp;
  }
  if (!AEncrypt) {
    // Swaps whole four-word round keys end to end. With 10 rounds, key 0 trades with key 10, and
    // key 5 stays in place.
    for (int lo = 0, hi = FRounds; lo < hi; ++lo, --hi) {
      for (int j = 0; j < 4; ++j) {
        std::swap(FRK[static_cast<std::size_t>(4 * lo + j)], FRK[static_cast<std::size_t>(4 * hi + j)]);
      }
    }
    // After the reversal, words 4 ... 4 * FRounds - 1 are the keys of rounds 1 ... Nr-1. The first
    // and last keys get no InvMixColumns.
    for (int i = 4; i < 4 * FRounds; ++i) {
      FRK[static_cast<std::size_t>(i)] = invMixColumn(FRK[static_cast<std::size_t>(i)]);
    }
  }
  FEncrypt = AEncrypt;
  FInitialized = true;
  return true;
}

void BlockAESCryptor::EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const noexcept {
  assert(FInitialized && FEncrypt);
  // The kernels are looked up on every call, so a SelectAESPath takes effect on the next call. The
  // assert is absent when NDEBUG is defined.
  ActiveAESKernels().encryptBlocks(FRK.data(), FRounds, in, out, blocks);
}

void BlockAESCryptor::DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const noexcept {
  assert(FInitialized && !FEncrypt);
  ActiveAESKernels().decryptBlocks(FRK.data(), FRounds, in, out, blocks);
}

void BlockAESCryptor::CounterXor(const std::uint8_t* prefix, const std::uint8_t* in, std::uint8_t* out,
                                 std::size_t blocks) const noexcept {
  assert(FInitialized && FEncrypt);
  ActiveAESKernels().counterXor(FRK.data(), FRounds, prefix, in, out, blocks);
}

}  // namespace crypto
