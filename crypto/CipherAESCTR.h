// CipherAESCTR: the counter mode (registry entries "aes-ctr-128",
// "aes-ctr-192", "aes-ctr-256"). Counter block i = N[0..11] || BE32(i) under
// KE, with N the nonce stored in block 0. The page number takes no part, so
// a page decrypts under any page number; nothing is verified, and a wrong
// key gives unreadable plaintext with result Unverified.
#pragma once

#include "crypto/CipherAESBase.h"

namespace crypto {

class CipherAESCTR : public CipherAESBase {
 public:
  CipherAESCTR() noexcept = default;

  static constexpr int ReserveLength() noexcept { return 16; }

  // Derives KE and KR (labels "E" and "R") and keys fEncryptor and fIV with
  // them, for encryption; fMac stays empty.
  void Initialize(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt, std::size_t aSaltLength,
                  int aKeySize) noexcept override;

  // Needs ACount >= 1 (the nonce); an empty area returns NotKeyed. Encryption
  // returns Done, decryption Unverified with the last block of ApOut zero.
  int Process(const void* ApIn, void* ApOut, std::size_t ACount, std::uint32_t APageNum,
              bool AEncrypt) noexcept override;

  bool Keyed() const noexcept override { return fEncryptor && fIV; }

  CipherClass ClassOf() const noexcept override { return CipherClass::AESCTR; }
};

}  // namespace crypto
