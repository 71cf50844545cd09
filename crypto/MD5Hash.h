// MD5Hash: the MD5 message digest of RFC 1321. It has no state: each Hash
// call runs one digest from the standard initial state to the end.
//
// The working state of a digest holds a copy of the data hashed last; it is
// wiped before Hash returns, since the data may be key material.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>

#include "crypto/Digest128.h"

namespace crypto {

class MD5Hash {
 public:
  // The digest of ACount bytes read from the stream's current position, or,
  // when ACount is 0, of the whole stream read from position 0. Throws
  // std::runtime_error when the stream ends (or fails) before ACount bytes.
  static Digest128 Hash(std::istream& AStream, std::uint64_t ACount);

  // The digest of the concatenation of the parts, in order. Allocates nothing.
  static Digest128 Hash(std::initializer_list<std::span<const std::uint8_t>> parts) noexcept;
};

}  // namespace crypto
