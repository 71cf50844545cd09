// AESNIKernels: the hardware AES path (AES-NI with SSE4.1). This unit alone
// is compiled with -maes -msse4.1; nothing in it may run before
// HardwareAESAvailable() said yes, and it includes no header with inline
// C++ code, so that no instruction of these sets leaks into code that other
// units share.
//
// The round keys are loaded as they are: BlockAESCryptor's column words are
// the standard byte order on this little-endian processor, and its
// decryption schedule (equivalent inverse cipher, InvMixColumns applied to
// rounds 1 ... Nr-1, rounds reversed) is the one AESDEC expects.
//
// Independent blocks run eight at a time to fill the AES unit's pipeline;
// the counter kernel also makes its eight counter blocks from one (see
// counterLanes) and runs its last, partial group as a whole group.
// The authenticated mode pairs each MAC step with one counter block: the
// MAC chain is serial, and the counter block's rounds fill its latency.
#include <smmintrin.h>
#include <wmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "crypto/AESKernels.h"

namespace crypto {
namespace {

constexpr std::size_t kLanes = 8;

// The round helpers must melt into the loops that call them, so that the
// lanes stay in registers; the compiler does not always see that by itself.
#define MB_INLINE inline __attribute__((always_inline))

__m128i load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

void store(void* p, __m128i v) {
  _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

template <int Nr>
struct RoundKeys {
  __m128i k[Nr + 1];
  explicit RoundKeys(const std::uint32_t* rk) {
    for (int r = 0; r <= Nr; ++r) {
      k[r] = load(rk + 4 * r);
    }
  }
};

// The two directions: one AES round and the last round.
struct Encrypt {
  static MB_INLINE __m128i round(__m128i b, __m128i k) { return _mm_aesenc_si128(b, k); }
  static MB_INLINE __m128i last(__m128i b, __m128i k) { return _mm_aesenclast_si128(b, k); }
};
struct Decrypt {
  static MB_INLINE __m128i round(__m128i b, __m128i k) { return _mm_aesdec_si128(b, k); }
  static MB_INLINE __m128i last(__m128i b, __m128i k) { return _mm_aesdeclast_si128(b, k); }
};

template <int Nr, typename Dir>
MB_INLINE __m128i cryptOne(const RoundKeys<Nr>& key, __m128i b) {
  b = _mm_xor_si128(b, key.k[0]);
  for (int r = 1; r < Nr; ++r) {
    b = Dir::round(b, key.k[r]);
  }
  return Dir::last(b, key.k[Nr]);
}

template <int Nr, typename Dir>
MB_INLINE void cryptLanes(const RoundKeys<Nr>& key, __m128i (&b)[kLanes]) {
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    b[j] = _mm_xor_si128(b[j], key.k[0]);
  }
  for (int r = 1; r < Nr; ++r) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      b[j] = Dir::round(b[j], key.k[r]);
    }
  }
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    b[j] = Dir::last(b[j], key.k[Nr]);
  }
}

// The counter block prefix[0..11] || BE32(i), from a base that holds the prefix.
MB_INLINE __m128i counter(__m128i base, std::size_t i) {
  return _mm_insert_epi32(base, static_cast<int>(__builtin_bswap32(static_cast<std::uint32_t>(i))), 3);
}

__m128i counterBase(const std::uint8_t* prefix) {
  std::uint8_t block[16] = {};
  for (int j = 0; j < 12; ++j) {
    block[j] = prefix[j];
  }
  return load(block);
}

template <int Nr, typename Dir>
void cryptBlocks(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
  const RoundKeys<Nr> key(rk);
  std::size_t i = 0;
  for (; i + kLanes <= blocks; i += kLanes) {
    __m128i b[kLanes];
    for (std::size_t j = 0; j < kLanes; ++j) {
      b[j] = load(in + 16 * (i + j));
    }
    cryptLanes<Nr, Dir>(key, b);
    for (std::size_t j = 0; j < kLanes; ++j) {
      store(out + 16 * (i + j), b[j]);
    }
  }
  for (; i < blocks; ++i) {
    store(out + 16 * i, cryptOne<Nr, Dir>(key, load(in + 16 * i)));
  }
}

// The key stream of eight consecutive counter blocks from index i, a
// multiple of eight; first is counter block i XOR round key 0. BE32(i + j)
// differs from BE32(i) only in its last byte, by j (i has zeros there), so
// each lane is first with j in byte 15: one XOR, no byte swapping per lane.
template <int Nr>
MB_INLINE void counterLanes(const RoundKeys<Nr>& key, __m128i first, __m128i (&b)[kLanes]) {
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    b[j] = _mm_xor_si128(first, _mm_set_epi32(static_cast<int>(j << 24), 0, 0, 0));
  }
#pragma GCC unroll 14
  for (int r = 1; r < Nr; ++r) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      b[j] = _mm_aesenc_si128(b[j], key.k[r]);
    }
  }
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    b[j] = _mm_aesenclast_si128(b[j], key.k[Nr]);
  }
}

// Eight blocks at a time. The last, partial group also runs all eight lanes
// and uses the first ones: side by side they take about the time of one
// block alone, and the lanes stay in registers.
template <int Nr>
void counterXor(const std::uint32_t* rk, const std::uint8_t* prefix, const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks) {
  const RoundKeys<Nr> key(rk);
  const __m128i base = counterBase(prefix);
  std::size_t i = 0;
  for (; i + kLanes <= blocks; i += kLanes) {
    __m128i b[kLanes];
    counterLanes<Nr>(key, _mm_xor_si128(counter(base, i), key.k[0]), b);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      store(out + 16 * (i + j), _mm_xor_si128(b[j], load(in + 16 * (i + j))));
    }
  }
  if (i < blocks) {
    __m128i b[kLanes];
    counterLanes<Nr>(key, _mm_xor_si128(counter(base, i), key.k[0]), b);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      if (i + j < blocks) {
        store(out + 16 * (i + j), _mm_xor_si128(b[j], load(in + 16 * (i + j))));
      }
    }
  }
}

// Step i stores C_i, then runs the MAC over C_i and the keystream of block
// i + 1 side by side (the one computed after the last block is not used).
template <int Nr>
void counterMacEncrypt(const std::uint32_t* ke, const std::uint32_t* ka, const std::uint8_t* prefix,
                       const std::uint8_t* in, std::uint8_t* out, std::size_t blocks, std::uint8_t* mac) {
  const RoundKeys<Nr> keyE(ke);
  const RoundKeys<Nr> keyA(ka);
  const __m128i base = counterBase(prefix);
  __m128i x = load(mac);
  __m128i stream = cryptOne<Nr, Encrypt>(keyE, counter(base, 0));
  for (std::size_t i = 0; i < blocks; ++i) {
    const __m128i c = _mm_xor_si128(load(in + 16 * i), stream);
    store(out + 16 * i, c);
    x = _mm_xor_si128(_mm_xor_si128(x, c), keyA.k[0]);
    __m128i t = _mm_xor_si128(counter(base, i + 1), keyE.k[0]);
    for (int r = 1; r < Nr; ++r) {
      x = _mm_aesenc_si128(x, keyA.k[r]);
      t = _mm_aesenc_si128(t, keyE.k[r]);
    }
    x = _mm_aesenclast_si128(x, keyA.k[Nr]);
    stream = _mm_aesenclast_si128(t, keyE.k[Nr]);
  }
  store(mac, x);
}

// Ciphertext is known in advance: step i runs the MAC over C_i and the
// keystream of block i side by side.
template <int Nr>
void counterMacDecrypt(const std::uint32_t* ke, const std::uint32_t* ka, const std::uint8_t* prefix,
                       const std::uint8_t* in, std::uint8_t* out, std::size_t blocks, std::uint8_t* mac) {
  const RoundKeys<Nr> keyE(ke);
  const RoundKeys<Nr> keyA(ka);
  const __m128i base = counterBase(prefix);
  __m128i x = load(mac);
  for (std::size_t i = 0; i < blocks; ++i) {
    const __m128i c = load(in + 16 * i);
    x = _mm_xor_si128(_mm_xor_si128(x, c), keyA.k[0]);
    __m128i t = _mm_xor_si128(counter(base, i), keyE.k[0]);
    for (int r = 1; r < Nr; ++r) {
      x = _mm_aesenc_si128(x, keyA.k[r]);
      t = _mm_aesenc_si128(t, keyE.k[r]);
    }
    x = _mm_aesenclast_si128(x, keyA.k[Nr]);
    store(out + 16 * i, _mm_xor_si128(c, _mm_aesenclast_si128(t, keyE.k[Nr])));
  }
  store(mac, x);
}

// The kernels take the round count at run time; each body is instantiated
// for the three AES sizes so that its round loops have fixed bounds.
#define MB_DISPATCH_ROUNDS(rounds, call) \
  switch (rounds) {                      \
    case 10: {                           \
      constexpr int Nr = 10;             \
      call;                              \
      break;                             \
    }                                    \
    case 12: {                           \
      constexpr int Nr = 12;             \
      call;                              \
      break;                             \
    }                                    \
    case 14: {                           \
      constexpr int Nr = 14;             \
      call;                              \
      break;                             \
    }                                    \
    default:                             \
      break;                             \
  }

void encryptBlocksAny(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t blocks) noexcept {
  MB_DISPATCH_ROUNDS(rounds, (cryptBlocks<Nr, Encrypt>(rk, in, out, blocks)))
}

void decryptBlocksAny(const std::uint32_t* rk, int rounds, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t blocks) noexcept {
  MB_DISPATCH_ROUNDS(rounds, (cryptBlocks<Nr, Decrypt>(rk, in, out, blocks)))
}

void counterXorAny(const std::uint32_t* rk, int rounds, const std::uint8_t* prefix, const std::uint8_t* in,
                   std::uint8_t* out, std::size_t blocks) noexcept {
  MB_DISPATCH_ROUNDS(rounds, counterXor<Nr>(rk, prefix, in, out, blocks))
}

void counterMacEncryptAny(const std::uint32_t* ke, const std::uint32_t* ka, int rounds, const std::uint8_t* prefix,
                          const std::uint8_t* in, std::uint8_t* out, std::size_t blocks, std::uint8_t* mac) noexcept {
  MB_DISPATCH_ROUNDS(rounds, counterMacEncrypt<Nr>(ke, ka, prefix, in, out, blocks, mac))
}

void counterMacDecryptAny(const std::uint32_t* ke, const std::uint32_t* ka, int rounds, const std::uint8_t* prefix,
                          const std::uint8_t* in, std::uint8_t* out, std::size_t blocks, std::uint8_t* mac) noexcept {
  MB_DISPATCH_ROUNDS(rounds, counterMacDecrypt<Nr>(ke, ka, prefix, in, out, blocks, mac))
}

#undef MB_DISPATCH_ROUNDS
#undef MB_INLINE

constexpr AESKernels kHardwareKernels{&encryptBlocksAny, &decryptBlocksAny, &counterXorAny, &counterMacEncryptAny,
                                      &counterMacDecryptAny};

}  // namespace

const AESKernels* HardwareAESKernels() noexcept {
  return &kHardwareKernels;
}

}  // namespace crypto
