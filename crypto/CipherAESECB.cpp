// CipherAESECB: Initialize and Process of the block mode.
#include "crypto/CipherAESECB.h"

#include <cstdint>

#include "crypto/MD5Hash.h"
#include "crypto/SecureWipe.h"

namespace crypto {

CipherAESECB::~CipherAESECB() {
  CipherAESECB::Clear();
}

void CipherAESECB::Clear() noexcept {
  fEncryptor.reset();
  fDecryptor.reset();
}

void CipherAESECB::Initialize(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt,
                              std::size_t aSaltLength, int aKeySize) noexcept {
  // Clearing first means that rejected parameters leave the cipher unkeyed rather than under its
  // previous key.
  Clear();
  if (!ValidKeyParameters(aSaltLength, aKeySize)) {
    return;
  }
  // The key material still holds any algorithm prefix such as "aes-ecb-256:", so the prefix
  // changes D.
  Digest128 digest = MD5Hash::Hash({{static_cast<const std::uint8_t*>(aKeyMaterial), aKeyLength},
                                    {static_cast<const std::uint8_t*>(aSalt), aSaltLength}});
  auto d = digest.Bytes();
  std::uint8_t key[32];
  // i % 16 repeats the digest: key[20] is d[4], and bytes 16 to 31 copy bytes 0 to 15.
  for (std::size_t i = 0; i < sizeof key; ++i) {
    key[i] = d[i % d.size()];  // D || D; a 192-bit key reads only D || D[0..7]
  }
  // Both cryptors use the same key: one is keyed for encryption and the other for decryption,
  // since this mode runs the block cipher in both directions.
  fEncryptor.emplace();
  fEncryptor->Initialize(key, aKeySize, true);
  fDecryptor.emplace();
  fDecryptor->Initialize(key, aKeySize, false);
  // The key, the digest bytes and the digest object all held the AES key, so each is wiped.
  SecureWipeObject(key);
  SecureWipeObject(d);
  SecureWipeObject(digest);
}

int CipherAESECB::Process(const void* ApIn, void* ApOut, std::size_t ACount, std::uint32_t /*APageNum*/,
                          bool AEncrypt) noexcept {
  const auto* in = static_cast<const std::uint8_t*>(ApIn);
  auto* out = static_cast<std::uint8_t*>(ApOut);
  // Each direction checks only its own cryptor.
  if (AEncrypt) {
    if (!fEncryptor) {
      return NotKeyed;
    }
    fEncryptor->EncryptBlocks(in, out, ACount);
  } else {
    if (!fDecryptor) {
      return NotKeyed;
    }
    fDecryptor->DecryptBlocks(in, out, ACount);
  }
  // Even a wrong key gives Unverified, because there is nothing to check the output against.
  return Unverified;
}

}  // namespace crypto
