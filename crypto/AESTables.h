// AESTables: the lookup tables of FIPS-197 for the table-driven AES.
//
// A state column is one 32-bit word whose byte in row r sits at bits
// 8r..8r+7 (a little-endian load of the four column bytes). On x86 the
// round keys in this form therefore have exactly the byte order of the
// standard, and the hardware path uses the same key schedule unchanged.
//
// Te[j][x] is the MixColumns contribution of S-box value S(x) standing in
// row j; Td[j][x] the InvMixColumns contribution of InvS(x) in row j. Each
// Te[j] / Td[j] is Te[0] / Td[0] rotated left by 8j bits: one table per
// rotation of the round function. Sbox and InvSbox serve the last round and
// the key expansion. The tables are computed at compile time from the field
// arithmetic of the standard, so no hand-copied constant can be wrong.
#pragma once

#include <array>
#include <cstdint>

namespace crypto::aes_tables {

extern const std::array<std::uint8_t, 256> Sbox;
extern const std::array<std::uint8_t, 256> InvSbox;
extern const std::array<std::array<std::uint32_t, 256>, 4> Te;
extern const std::array<std::array<std::uint32_t, 256>, 4> Td;

// The round constants of the key expansion: Rcon[i] = x^(i-1) in GF(2^8),
// for i = 1 ... 10 (index 0 unused).
extern const std::array<std::uint8_t, 11> Rcon;

}  // namespace crypto::aes_tables
