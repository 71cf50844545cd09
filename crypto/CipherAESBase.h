// CipherAESBase: what the two nonce modes share: the cryptors fEncryptor,
// fMac and fIV (each present or not), and the nonce generator NextNonce
// with its state fIVSeed.
//
// fIVSeed starts from 16 bytes of the random source (RandomSource.h) when
// the object is made and lives as long as the object: neither Clear nor
// Initialize resets it. A fixed start would let two objects with the same
// key draw the same nonce at the same clock reading, and a repeated nonce in
// the counter mode exposes plaintext. The destructor wipes it with the keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "crypto/AESBlock.h"
#include "crypto/BlockAESCryptor.h"
#include "crypto/Cipher.h"

namespace crypto {

class CipherAESBase : public Cipher {
 public:
  ~CipherAESBase() override;

  void Clear() noexcept override;

 protected:
  CipherAESBase() noexcept;

  // The next nonce (ANSI X9.31 style, on fIV): DT = the local date and time
  // as days since 30 December 1899 (a little-endian double in bytes 0-7,
  // zeros after), I = E(DT), fIVSeed ^= I, R = E(fIVSeed),
  // fIVSeed = E(R ^ I). Writes R to aNonce and returns Done, or returns
  // NotKeyed without fIV.
  int NextNonce(AESBlock& aNonce) noexcept;

  // Initialize of the nonce modes: Clear, then, for valid parameters,
  // derive KE, KR and (withMac) KA with the labels "E", "R" and "A" and key
  // fEncryptor, fIV and fMac with them, all for encryption. Any failure
  // leaves the cipher unkeyed.
  void KeyCryptors(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt, std::size_t aSaltLength,
                   int aKeySize, bool withMac) noexcept;

  std::optional<BlockAESCryptor> fEncryptor;
  std::optional<BlockAESCryptor> fMac;
  std::optional<BlockAESCryptor> fIV;
  AESBlock fIVSeed{};
};

}  // namespace crypto
