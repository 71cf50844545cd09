// VAESKernels: the counter-mode kernel of the vector path, AES on 256-bit
// registers (VAES with AVX2), two blocks per register. This unit alone is
// compiled with -mvaes -mavx2 -maes; nothing in it may run before
// VectorAESAvailable() said yes, and it includes no header with inline C++
// code, so that no instruction of these sets leaks into code that other
// units share.
//
// The round keys are BlockAESCryptor's words loaded as they are (see
// AESNIKernels.cpp), each copied into both halves of a register. The output
// bytes are those of the other paths: counter block i is
// prefix[0..11] || BE32(i).
//
// Sixteen blocks run at a time, eight registers interleaved round by round,
// enough to keep both AES units of the processors that have VAES busy
// through the latency of each round.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "crypto/AESKernels.h"

namespace crypto {
namespace {

constexpr std::size_t kLanes = 8;               // registers in flight
constexpr std::size_t kGroup = 2 * kLanes;      // blocks per group

#define MB_INLINE inline __attribute__((always_inline))

template <int Nr>
struct RoundKeys {
  __m256i k[Nr + 1];
  explicit RoundKeys(const std::uint32_t* rk) {
    for (int r = 0; r <= Nr; ++r) {
      k[r] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rk + 4 * r)));
    }
  }
};

// prefix[0..11] || 0 0 0 0 in both halves, XOR round key 0.
MB_INLINE __m256i prefixStart(const std::uint8_t* prefix, __m256i k0) {
  alignas(16) std::uint8_t block[16] = {};
  for (int m = 0; m < 12; ++m) {
    block[m] = prefix[m];
  }
  return _mm256_xor_si256(_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(block))), k0);
}

// Counter block i, both halves, XOR round key 0, for i a multiple of
// kGroup, from prefixStart. BE32(i + m) differs from BE32(i) only in its
// last byte, by m (i has zeros there), so register j of the group is this
// value with 2j in byte 15 of its low half and 2j + 1 in byte 15 of its
// high half.
MB_INLINE __m256i groupStart(__m256i start, std::size_t i) {
  const auto be = static_cast<int>(__builtin_bswap32(static_cast<std::uint32_t>(i)));
  return _mm256_xor_si256(start, _mm256_set_epi32(be, 0, 0, 0, be, 0, 0, 0));
}

template <int Nr>
MB_INLINE void keyStream(const RoundKeys<Nr>& key, __m256i first, __m256i (&b)[kLanes]) {
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    const auto low = static_cast<int>((2 * j) << 24);
    const auto high = static_cast<int>((2 * j + 1) << 24);
    b[j] = _mm256_xor_si256(first, _mm256_set_epi32(high, 0, 0, 0, low, 0, 0, 0));
  }
#pragma GCC unroll 14
  for (int r = 1; r < Nr; ++r) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      b[j] = _mm256_aesenc_epi128(b[j], key.k[r]);
    }
  }
#pragma GCC unroll 8
  for (std::size_t j = 0; j < kLanes; ++j) {
    b[j] = _mm256_aesenclast_epi128(b[j], key.k[Nr]);
  }
}

MB_INLINE void xorStore(const std::uint8_t* in, std::uint8_t* out, __m256i stream) {
  const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_xor_si256(data, stream));
}

// Sixteen blocks at a time. The last, partial group also runs all lanes and
// uses the blocks it needs: the lanes run side by side, so that costs about
// the time of one register alone, and the stream never leaves registers.
template <int Nr>
void counterXor(const std::uint32_t* rk, const std::uint8_t* prefix, const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks) {
  const RoundKeys<Nr> key(rk);
  const __m256i start = prefixStart(prefix, key.k[0]);
  std::size_t i = 0;
  for (; i + kGroup <= blocks; i += kGroup) {
    __m256i b[kLanes];
    keyStream<Nr>(key, groupStart(start, i), b);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      xorStore(in + 16 * (i + 2 * j), out + 16 * (i + 2 * j), b[j]);
    }
  }
  if (i < blocks) {
    __m256i b[kLanes];
    keyStream<Nr>(key, groupStart(start, i), b);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kLanes; ++j) {
      const std::size_t at = i + 2 * j;
      if (at + 2 <= blocks) {
        xorStore(in + 16 * at, out + 16 * at, b[j]);
      } else if (at < blocks) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * at),
                         _mm_xor_si128(data, _mm256_castsi256_si128(b[j])));
      }
    }
  }
}

void counterXorAny(const std::uint32_t* rk, int rounds, const std::uint8_t* prefix, const std::uint8_t* in,
                   std::uint8_t* out, std::size_t blocks) noexcept {
  switch (rounds) {
    case 10:
      counterXor<10>(rk, prefix, in, out, blocks);
      break;
    case 12:
      counterXor<12>(rk, prefix, in, out, blocks);
      break;
    case 14:
      counterXor<14>(rk, prefix, in, out, blocks);
      break;
    default:
      break;
  }
}

#undef MB_INLINE

}  // namespace

CounterXorKernel VectorCounterXorKernel() noexcept {
  return &counterXorAny;
}

}  // namespace crypto
