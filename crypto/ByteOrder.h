// Big-endian 32-bit words written into byte buffers: the order of the
// counter and MAC blocks and of the key derivation's length fields, whatever
// the processor's own order.
#pragma once

#include <cstdint>

namespace crypto {

inline void StoreBE32(std::uint8_t* p, std::uint32_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace crypto
