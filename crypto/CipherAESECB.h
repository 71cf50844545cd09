// CipherAESECB: the block mode (registry entries "aes-ecb-128",
// "aes-ecb-192", "aes-ecb-256"). Every block of the area is encrypted by
// itself, with no nonce and no reserved bytes: the same page always gives
// the same image, and nothing is verified.
#pragma once

#include <optional>

#include "crypto/BlockAESCryptor.h"
#include "crypto/Cipher.h"

namespace crypto {

class CipherAESECB : public Cipher {
 public:
  CipherAESECB() noexcept = default;
  ~CipherAESECB() override;

  static constexpr int ReserveLength() noexcept { return 0; }

  void Clear() noexcept override;

  // D = MD5(key material || salt). The AES key is D (128 bits),
  // D || D[0..7] (192) or D || D (256); fEncryptor is keyed for encryption
  // and fDecryptor for decryption.
  void Initialize(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt, std::size_t aSaltLength,
                  int aKeySize) noexcept override;

  // Returns Unverified in both directions, or NotKeyed when the cryptor of
  // the direction is missing.
  int Process(const void* ApIn, void* ApOut, std::size_t ACount, std::uint32_t APageNum,
              bool AEncrypt) noexcept override;

  bool Keyed() const noexcept override { return fEncryptor && fDecryptor; }

  CipherClass ClassOf() const noexcept override { return CipherClass::AESECB; }

 private:
  std::optional<BlockAESCryptor> fEncryptor;
  std::optional<BlockAESCryptor> fDecryptor;
};

}  // namespace crypto
