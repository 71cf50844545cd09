// CipherAES: the authenticated mode (registry entries "aes-128", "aes-192",
// "aes-256"): AES counter mode under KE with a CBC-MAC under KA over the
// page number, the nonce, the area length and the ciphertext.
//
// With p the page number, n the area length in blocks and N the nonce:
//   counter block A(i) = BE32(p) || N[0..7]  || BE32(i)
//   MAC start     B0   = BE32(p) || N[8..15] || BE32(n)
//   tag = CBC-MAC_KA(B0, N, C_0 ... C_{n-3})
// Stored: N, C_0 ... C_{n-3}, tag. A wrong key, any changed bit or another
// page number gives TagMismatch on decryption. Page 1's bytes 0-95 are
// outside the area and not covered.
#pragma once

#include "crypto/CipherAESBase.h"

namespace crypto {

class CipherAES : public CipherAESBase {
 public:
  CipherAES() noexcept = default;

  static constexpr int ReserveLength() noexcept { return 32; }

  // Derives KE, KA and KR (labels "E", "A", "R") and keys fEncryptor, fMac
  // and fIV with them, all for encryption.
  void Initialize(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt, std::size_t aSaltLength,
                  int aKeySize) noexcept override;

  // Needs ACount >= 2 (nonce and tag); a shorter area returns NotKeyed and
  // nothing is written. On decryption the last two blocks of ApOut are zeros.
  int Process(const void* ApIn, void* ApOut, std::size_t ACount, std::uint32_t APageNum,
              bool AEncrypt) noexcept override;

  bool Keyed() const noexcept override { return fEncryptor && fMac && fIV; }

  CipherClass ClassOf() const noexcept override { return CipherClass::AES; }
};

}  // namespace crypto
