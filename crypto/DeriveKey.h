// DeriveKey: turns key material and the 16-byte file salt into an AES key.
//
// It is the Block_Cipher_df of NIST SP 800-90A with AES as block cipher,
// except in three places that are part of this program's file format and
// must never be "corrected":
//   - the requested length N written into S is 16, 25 or 33 for keys of
//     16, 24 or 32 bytes;
//   - the BCC counter block V_j carries j in its last byte (15 zero bytes,
//     then j), not in its first four;
//   - the result is AES_K(X) for 16 bytes, AES_K(X) and bytes 16-23 of T
//     for 24 bytes, and AES_K(X) twice for 32 bytes (two equal halves).
#pragma once

#include <cstddef>
#include <cstdint>

namespace crypto {

// Label bytes: the encryption key, the authentication key, the key of the
// nonce generator.
inline constexpr std::uint8_t kLabelEncryption = 0x45;      // "E"
inline constexpr std::uint8_t kLabelAuthentication = 0x41;  // "A"
inline constexpr std::uint8_t kLabelNonce = 0x52;           // "R"

inline constexpr std::size_t kSaltLength = 16;

// Writes the aKeyBytes-byte key for aLabel to aOut and returns true.
// aSalt points at kSaltLength bytes, aKeyMaterial at aKeyLength bytes (the
// whole password as the codec holds it, algorithm prefix included).
// Returns false, writing nothing, when aKeyBytes is not 16, 24 or 32 or the
// key material is too long for the 32-bit length field of S (4 GiB - 18).
// Allocates nothing; every intermediate value is wiped before it returns.
bool DeriveKey(std::uint8_t aLabel, const std::uint8_t* aSalt, const std::uint8_t* aKeyMaterial,
               std::size_t aKeyLength, std::size_t aKeyBytes, std::uint8_t* aOut) noexcept;

}  // namespace crypto
