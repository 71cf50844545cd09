// CipherAES: Initialize and Process of the authenticated mode.
#include "crypto/CipherAES.h"

#include <cstring>

#include "crypto/AESKernels.h"
#include "crypto/ByteOrder.h"

namespace crypto {
namespace {

// Compares all 16 bytes whatever the first difference, so the time taken
// tells nothing about where a forged tag goes wrong.
bool sameBlock(const std::uint8_t* a, const AESBlock& b) noexcept {
  std::uint8_t diff = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    diff = static_cast<std::uint8_t>(diff | (a[i] ^ b[i]));
  }
  return diff == 0;
}

}  // namespace

void CipherAES::Initialize(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt,
                           std::size_t aSaltLength, int aKeySize) noexcept {
  KeyCryptors(aKeyMaterial, aKeyLength, aSalt, aSaltLength, aKeySize, true);
}

int CipherAES::Process(const void* ApIn, void* ApOut, std::size_t ACount, std::uint32_t APageNum,
                       bool AEncrypt) noexcept {
  // With ACount exactly 2, stored below is 0: the area holds only the nonce and the tag, and the
  // tag then covers only B0 and N.
  if (!Keyed() || ACount < 2) {
    return NotKeyed;
  }
  const auto* in = static_cast<const std::uint8_t*>(ApIn);
  auto* out = static_cast<std::uint8_t*>(ApOut);
  const std::size_t n = ACount;

  AESBlock nonce{};
  if (AEncrypt) {
    // NextNonce advances fIVSeed on every call, so each encryption of the same page draws a new
    // nonce; decryption takes the nonce the encryptor stored in block 0.
    const int r = NextNonce(nonce);
    if (r != Done) {
      return r;
    }
  } else {
    std::memcpy(nonce.data(), in, kBlockSize);
  }

  // X = E_A(E_A(B0) XOR N)
  AESBlock mac{};
  // Putting the page number and the area length in B0 means that a page read under another number,
  // or with another block count, gives a different tag.
  StoreBE32(mac.data(), APageNum);
  std::memcpy(mac.data() + 4, nonce.data() + 8, 8);
  StoreBE32(mac.data() + 12, static_cast<std::uint32_t>(n));
  fMac->Encrypt(mac, mac);
  for (std::size_t k = 0; k < kBlockSize; ++k) {
    mac[k] ^= nonce[k];
  }
  fMac->Encrypt(mac, mac);

  // The first 12 bytes of every counter block A(i). The counter uses N[0..7] and the MAC start
  // uses N[8..15], so both halves of the nonce are used.
  std::uint8_t prefix[12];
  StoreBE32(prefix, APageNum);
  std::memcpy(prefix + 4, nonce.data(), 8);

  const AESKernels& kernels = ActiveAESKernels();
  // For example, ACount 256 gives the nonce, 254 ciphertext blocks and the tag.
  const std::size_t stored = n - 2;  // ciphertext blocks
  if (AEncrypt) {
    std::memcpy(out, nonce.data(), kBlockSize);
    // mac goes in as the CBC-MAC state after B0 and N and comes back as the tag, which is stored
    // as the last block.
    kernels.counterMacEncrypt(fEncryptor->RoundKeys(), fMac->RoundKeys(), fEncryptor->Rounds(), prefix, in,
                              out + kBlockSize, stored, mac.data());
    std::memcpy(out + kBlockSize * (n - 1), mac.data(), kBlockSize);
    return Done;
  }
  // The ciphertext starts one block into the input, but the plaintext is written from the start of
  // the output.
  kernels.counterMacDecrypt(fEncryptor->RoundKeys(), fMac->RoundKeys(), fEncryptor->Rounds(), prefix,
                            in + kBlockSize, out, stored, mac.data());
  // The last two output blocks stand for the page's reserved bytes and read back as zeros.
  std::memset(out + kBlockSize * stored, 0, 2 * kBlockSize);
  // The plaintext is already written when the tag is checked, so on TagMismatch the caller must
  // discard ApOut.
  return sameBlock(in + kBlockSize * (n - 1), mac) ? Done : TagMismatch;
}

}  // namespace crypto
