// DeriveKey: the key derivation described in DeriveKey.h, step by step.
//
// S = BE32(m + 17) || BE32(N) || label || salt || M || 0x80 || zeros to a
// multiple of 16 is never built in memory: its blocks are fed as they are
// formed to the two or three BCC chains at once, so the password is not
// copied into a buffer that would have to be allocated and wiped.
#include "crypto/DeriveKey.h"

#include <cstdint>

#include "crypto/AESBlock.h"
#include "crypto/BlockAESCryptor.h"
#include "crypto/ByteOrder.h"
#include "crypto/SecureWipe.h"

namespace crypto {
namespace {

constexpr std::size_t kMaxChains = 3;

// The BCC chains T_0 ... T_{b-1} under the fixed key K0, fed one byte of S
// at a time.
class BccChains {
 public:
  BccChains(const BlockAESCryptor& k0, std::size_t chains) noexcept : m_k0(k0), m_chains(chains) {
    for (std::size_t j = 0; j < m_chains; ++j) {
      AESBlock v{};
      v[15] = static_cast<std::uint8_t>(j);
      m_k0.Encrypt(v, m_chain[j]);
    }
  }

  ~BccChains() {
    SecureWipeObject(m_chain);
    SecureWipeObject(m_block);
  }

  void feed(const std::uint8_t* data, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      m_block[m_used++] = data[i];
      if (m_used == kBlockSize) {
        for (std::size_t j = 0; j < m_chains; ++j) {
          for (std::size_t k = 0; k < kBlockSize; ++k) {
            m_chain[j][k] ^= m_block[k];
          }
          m_k0.Encrypt(m_chain[j], m_chain[j]);
        }
        m_used = 0;
      }
    }
  }

  // Ends S with 0x80 and zeros to a block boundary; writes T_0 || T_1 ... to t.
  void finish(std::uint8_t* t) noexcept {
    const std::uint8_t marker = 0x80;
    feed(&marker, 1);
    const std::uint8_t zero = 0;
    while (m_used != 0) {
      feed(&zero, 1);
    }
    for (std::size_t j = 0; j < m_chains; ++j) {
      for (std::size_t k = 0; k < kBlockSize; ++k) {
        t[kBlockSize * j + k] = m_chain[j][k];
      }
    }
  }

 private:
  const BlockAESCryptor& m_k0;
  std::size_t m_chains;
  AESBlock m_chain[kMaxChains]{};
  AESBlock m_block{};
  std::size_t m_used = 0;
};

}  // namespace

bool DeriveKey(std::uint8_t aLabel, const std::uint8_t* aSalt, const std::uint8_t* aKeyMaterial,
               std::size_t aKeyLength, std::size_t aKeyBytes, std::uint8_t* aOut) noexcept {
  std::uint32_t n = 0;       // the N field of S
  std::size_t chains = 0;    // b
  switch (aKeyBytes) {
    case 16: n = 16; chains = 2; break;
    case 24: n = 25; chains = 3; break;
    case 32: n = 33; chains = 3; break;
    default: return false;
  }
  if (aKeyLength > UINT32_MAX - 17) {
    return false;
  }
  const int keyBits = static_cast<int>(aKeyBytes * 8);

  // Step 2: K0 = 00 01 02 ... k-1.
  std::uint8_t k0Bytes[32];
  for (std::size_t i = 0; i < aKeyBytes; ++i) {
    k0Bytes[i] = static_cast<std::uint8_t>(i);
  }
  BlockAESCryptor k0;
  k0.Initialize(k0Bytes, keyBits, true);

  // Steps 1 and 3.
  std::uint8_t t[kMaxChains * kBlockSize];
  {
    std::uint8_t head[9];
    StoreBE32(head, static_cast<std::uint32_t>(aKeyLength + 17));
    StoreBE32(head + 4, n);
    head[8] = aLabel;
    BccChains bcc(k0, chains);
    bcc.feed(head, sizeof head);
    bcc.feed(aSalt, kSaltLength);
    bcc.feed(aKeyMaterial, aKeyLength);
    bcc.finish(t);
  }

  // Steps 4 and 5: K = T[0, k), X = T[k, k + 16).
  BlockAESCryptor cryptorK;
  cryptorK.Initialize(t, keyBits, true);
  AESBlock x{};
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    x[i] = t[aKeyBytes + i];
  }
  AESBlock first{};
  cryptorK.Encrypt(x, first);
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    aOut[i] = first[i];
  }
  for (std::size_t i = kBlockSize; i < aKeyBytes; ++i) {
    aOut[i] = aKeyBytes == 24 ? t[i] : first[i - kBlockSize];
  }

  SecureWipeObject(t);
  SecureWipeObject(x);
  SecureWipeObject(first);
  return true;
}

}  // namespace crypto
