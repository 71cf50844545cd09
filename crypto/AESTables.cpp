// AESTables: compile-time construction of the FIPS-197 tables.
#include "crypto/AESTables.h"

#include <bit>

namespace crypto::aes_tables {
namespace {

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t xtime(std::uint8_t a) {
  // Shifts left and, when the top bit falls out, reduces by 0x1b. For example, 0x80 becomes 0x1b
  // and 0x57 becomes 0xae.
  return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0x00));
}

// Shift-and-add multiplication: for each set bit of b, from the lowest, XORs in a times that power
// of x. Thus mul(s, 3) is mul(s, 2) ^ s.
constexpr std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if ((b & 1) != 0) {
      product ^= a;
    }
    a = xtime(a);
    b >>= 1;
  }
  return product;
}

// The multiplicative inverse, a^254; 0 maps to 0 as the standard says.
constexpr std::uint8_t inverse(std::uint8_t a) {
  // Square-and-multiply over the bits of 254, lowest first: power runs through a, a^2, a^4 ...,
  // and result collects those whose bit is set (254 = 2 + 4 + ... + 128).
  std::uint8_t result = 1;
  std::uint8_t power = a;
  for (int e = 254; e != 0; e >>= 1) {
    if ((e & 1) != 0) {
      result = mul(result, power);
    }
    power = mul(power, power);
  }
  return a == 0 ? 0 : result;
}

constexpr std::uint8_t rotl8(std::uint8_t b, int n) {
  return static_cast<std::uint8_t>((b << n) | (b >> (8 - n)));
}

struct Tables {
  std::array<std::uint8_t, 256> sbox{};
  std::array<std::uint8_t, 256> invSbox{};
  std::array<std::array<std::uint32_t, 256>, 4> te{};
  std::array<std::array<std::uint32_t, 256>, 4> td{};
  std::array<std::uint8_t, 11> rcon{};
};

constexpr std::uint32_t column(std::uint8_t r0, std::uint8_t r1, std::uint8_t r2, std::uint8_t r3) {
  return static_cast<std::uint32_t>(r0) | (static_cast<std::uint32_t>(r1) << 8) |
         (static_cast<std::uint32_t>(r2) << 16) | (static_cast<std::uint32_t>(r3) << 24);
}

constexpr Tables build() {
  Tables t;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t b = inverse(static_cast<std::uint8_t>(i));
    // FIPS-197 5.1.1: the affine transformation over GF(2).
    const auto s = static_cast<std::uint8_t>(b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63);
    // The S-box is a permutation, so writing invSbox at index s fills every entry exactly once.
    t.sbox[static_cast<std::size_t>(i)] = s;
    t.invSbox[s] = static_cast<std::uint8_t>(i);
  }
  for (std::size_t x = 0; x < 256; ++x) {
    const std::uint8_t s = t.sbox[x];
    const std::uint8_t v = t.invSbox[x];
    // Column 0 of the MixColumns matrix is (2,1,1,3); of InvMixColumns (e,9,d,b).
    const std::uint32_t te0 = column(mul(s, 2), s, s, mul(s, 3));
    const std::uint32_t td0 = column(mul(v, 0x0e), mul(v, 0x09), mul(v, 0x0d), mul(v, 0x0b));
    // Rotating left by 8j moves each byte of the column from row r to row r + j, giving the table
    // for input standing in row j.
    for (int j = 0; j < 4; ++j) {
      t.te[static_cast<std::size_t>(j)][x] = std::rotl(te0, 8 * j);
      t.td[static_cast<std::size_t>(j)][x] = std::rotl(td0, 8 * j);
    }
  }
  // rc doubles in the field: Rcon[1..8] are 0x01 ... 0x80, then Rcon[9] = 0x1b and Rcon[10] =
  // 0x36.
  std::uint8_t rc = 1;
  for (std::size_t i = 1; i < t.rcon.size(); ++i) {
    t.rcon[i] = rc;
    rc = xtime(rc);
  }
  return t;
}

constexpr Tables kTables = build();

// These checks run at compile time, so a mistake in the field arithmetic stops the build.
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed, "S-box of FIPS-197 figure 7");
static_assert(kTables.invSbox[0x00] == 0x52, "inverse S-box of FIPS-197 figure 14");

}  // namespace

// kTables is internal to this unit, so other units reach the tables only through these copies.
const std::array<std::uint8_t, 256> Sbox = kTables.sbox;
const std::array<std::uint8_t, 256> InvSbox = kTables.invSbox;
const std::array<std::array<std::uint32_t, 256>, 4> Te = kTables.te;
const std::array<std::array<std::uint32_t, 256>, 4> Td = kTables.td;
const std::array<std::uint8_t, 11> Rcon = kTables.rcon;

}  // namespace crypto::aes_tables
