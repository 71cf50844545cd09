// MD5Hash: RFC 1321, written from the standard: the four rounds of sixteen
// steps with the table T[i] = floor(2^32 * |sin(i)|), the padding with 0x80,
// zeros to 56 modulo 64 and the bit length as a little-endian 64-bit number.
#include "crypto/MD5Hash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <istream>
#include <stdexcept>

#include "crypto/SecureWipe.h"

namespace crypto {
namespace {

// RFC 1321 section 3.4: T[1..64], here from index 0.
constexpr std::array<std::uint32_t, 64> kT = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The shift amounts of each round's four steps.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// One digest in progress.
class Context {
 public:
  // Only the buffer and the chaining words are wiped; the byte count in m_length is left as it is.
  ~Context() {
    SecureWipeObject(m_buffer);
    SecureWipeObject(m_state);
  }

  // The write position in m_buffer is m_length modulo 64. Each pass fills the block up to its end
  // and runs transform once the block is full. For example, with 10 bytes buffered and 100 bytes
  // given, 54 bytes complete the block and are transformed, then 46 bytes start the next block.
  void update(const std::uint8_t* data, std::size_t n) noexcept {
    while (n > 0) {
      const std::size_t used = static_cast<std::size_t>(m_length % 64);
      const std::size_t take = std::min(n, 64 - used);
      for (std::size_t i = 0; i < take; ++i) {
        m_buffer[used + i] = data[i];
      }
      m_length += take;
      data += take;
      n -= take;
      if (used + take == 64) {
        transform();
      }
    }
  }

  // The bit count is taken before padding, because each update call below also advances m_length.
  // Padding goes through update, so the eight length bytes always complete a block and trigger the
  // last transform. For example, 55 bytes of data plus 0x80 reach 56 with no zeros and 64 bytes
  // after the length. With 56 bytes of data, 63 zeros follow and the message ends at 128 bytes.
  // Call finish once: a second call would pad again.
  Digest128 finish() noexcept {
    const std::uint64_t bits = m_length * 8;
    const std::uint8_t one = 0x80;
    update(&one, 1);
    const std::uint8_t zero = 0;
    while (m_length % 64 != 56) {
      update(&zero, 1);
    }
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
      length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    update(length, 8);
    return Digest128{m_state[0], m_state[1], m_state[2], m_state[3]};
  }

 private:
  // Section 3.4 on the 64-byte block in m_buffer.
  void transform() noexcept {
    // Each 4-byte group of the block becomes one word, least significant byte first.
    std::uint32_t x[16];
    for (std::size_t i = 0; i < 16; ++i) {
      x[i] = static_cast<std::uint32_t>(m_buffer[4 * i]) | (static_cast<std::uint32_t>(m_buffer[4 * i + 1]) << 8) |
             (static_cast<std::uint32_t>(m_buffer[4 * i + 2]) << 16) |
             (static_cast<std::uint32_t>(m_buffer[4 * i + 3]) << 24);
    }
    std::uint32_t a = m_state[0];
    std::uint32_t b = m_state[1];
    std::uint32_t c = m_state[2];
    std::uint32_t d = m_state[3];
    // The round (i / 16) chooses both the mixing function and the word order. For example, i = 16
    // gives k = 81 % 16 = 1, i = 32 gives 101 % 16 = 5, and i = 48 gives 336 % 16 = 0.
    for (int i = 0; i < 64; ++i) {
      const int round = i / 16;
      std::uint32_t f = 0;
      std::size_t k = 0;
      switch (round) {
        case 0: f = (b & c) | (~b & d); k = static_cast<std::size_t>(i); break;
        case 1: f = (b & d) | (c & ~d); k = static_cast<std::size_t>(1 + 5 * i) % 16; break;
        case 2: f = b ^ c ^ d; k = static_cast<std::size_t>(5 + 3 * i) % 16; break;
        default: f = c ^ (b | ~d); k = static_cast<std::size_t>(7 * i) % 16; break;
      }
      const std::uint32_t sum = a + f + x[k] + kT[static_cast<std::size_t>(i)];
      // Shifting a, d, c and b here reproduces the standard's rotating register roles without
      // writing out 64 separate steps.
      a = d;
      d = c;
      c = b;
      b = b + std::rotl(sum, kShift[round][i % 4]);
    }
    // The block's result is added onto the chaining state, not assigned to it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    SecureWipeObject(x);
  }

  std::uint32_t m_state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::uint8_t m_buffer[64] = {};
  std::uint64_t m_length = 0;  // bytes hashed so far
};

}  // namespace

// With ACount 0, the error flags are cleared and the stream is rewound, then chunks are read until
// a short read. Otherwise the read starts at the current position and asks for at most the bytes
// still owed.
Digest128 MD5Hash::Hash(std::istream& AStream, std::uint64_t ACount) {
  if (ACount == 0) {
    AStream.clear();
    AStream.seekg(0);
  }
  Context context;
  std::array<char, 4096> chunk{};
  std::uint64_t left = ACount;
  while (ACount == 0 || left > 0) {
    const std::uint64_t want = ACount == 0 ? chunk.size() : std::min<std::uint64_t>(left, chunk.size());
    AStream.read(chunk.data(), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(AStream.gcount());
    context.update(reinterpret_cast<const std::uint8_t*>(chunk.data()), got);
    if (ACount != 0) {
      left -= got;
    }
    if (got < want) {
      break;
    }
  }
  // The chunk is wiped before either throw below, so the data is cleared on the error paths as
  // well.
  SecureWipeObject(chunk);
  if (ACount != 0 && left > 0) {
    throw std::runtime_error("MD5Hash: the stream ended before the requested number of bytes");
  }
  // Reaching the end sets eofbit and failbit on every whole-stream read, so only badbit marks a
  // real read failure.
  if (ACount == 0 && AStream.bad()) {
    throw std::runtime_error("MD5Hash: the stream could not be read");
  }
  return context.finish();
}

// The parts are hashed as one continuous message, so empty spans add nothing.
Digest128 MD5Hash::Hash(std::initializer_list<std::span<const std::uint8_t>> parts) noexcept {
  Context context;
  for (const auto part : parts) {
    context.update(part.data(), part.size());
  }
  return context.finish();
}

}  // namespace crypto
