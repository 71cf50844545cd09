// AESBlock: one 16-byte AES block, the unit in which every cipher of this
// folder reads, writes and chains its data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crypto {

using AESBlock = std::array<std::uint8_t, 16>;

inline constexpr std::size_t kBlockSize = 16;

}  // namespace crypto
