// Digest128: a 128-bit MD5 digest as the four state words A, B, C, D. The
// 16 digest bytes are the words in this order, each least significant byte
// first (RFC 1321, section 3.5).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crypto {

struct Digest128 {
  std::uint32_t A = 0;
  std::uint32_t B = 0;
  std::uint32_t C = 0;
  std::uint32_t D = 0;

  std::array<std::uint8_t, 16> Bytes() const noexcept {
    std::array<std::uint8_t, 16> out{};
    const std::uint32_t words[4] = {A, B, C, D};
    for (std::size_t i = 0; i < 16; ++i) {
      out[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
    return out;
  }

  friend bool operator==(const Digest128&, const Digest128&) = default;
};

}  // namespace crypto
