// CipherAESCTR: Initialize and Process of the counter mode.
#include "crypto/CipherAESCTR.h"

#include <cstring>

namespace crypto {

void CipherAESCTR::Initialize(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt,
                              std::size_t aSaltLength, int aKeySize) noexcept {
  KeyCryptors(aKeyMaterial, aKeyLength, aSalt, aSaltLength, aKeySize, false);
}

int CipherAESCTR::Process(const void* ApIn, void* ApOut, std::size_t ACount, std::uint32_t /*APageNum*/,
                          bool AEncrypt) noexcept {
  // ACount 1 leaves stored at 0, so encryption writes only the nonce.
  if (!Keyed() || ACount < 1) {
    return NotKeyed;
  }
  const auto* in = static_cast<const std::uint8_t*>(ApIn);
  auto* out = static_cast<std::uint8_t*>(ApOut);
  const std::size_t stored = ACount - 1;  // ciphertext blocks

  AESBlock nonce{};
  if (AEncrypt) {
    const int r = NextNonce(nonce);
    if (r != Done) {
      return r;
    }
    // Block 0 carries the whole nonce, but only N[0..11] enters the counter blocks.
    std::memcpy(out, nonce.data(), kBlockSize);
    fEncryptor->CounterXor(nonce.data(), in, out + kBlockSize, stored);
    return Done;
  }
  std::memcpy(nonce.data(), in, kBlockSize);  // bytes 12-15 are not used
  // The ciphertext starts one block into the input, but the plaintext is written from the start of
  // the output.
  fEncryptor->CounterXor(nonce.data(), in + kBlockSize, out, stored);
  // The block left at the end stands for the reserved bytes and reads back as zeros.
  std::memset(out + kBlockSize * stored, 0, kBlockSize);
  // No tag exists, so a wrong key returns this same result with unreadable plaintext.
  return Unverified;
}

}  // namespace crypto
