/*
 * Gives one file a throwaway AES-256 key and nonce, and XORs bytes with the counter-mode key
 * stream of their offset.
 */
#include "crypto/codec/TransientCipher.h"

#include <cstring>

#include "crypto/RandomSource.h"
#include "crypto/SecureWipe.h"

namespace crypto::codec {

TransientCipher::TransientCipher() {
  std::uint8_t key[32];
  RandomBytes(key, sizeof key);
  RandomBytes(m_nonce, sizeof m_nonce);
  m_aes.Initialize(key, 256, true);
  SecureWipe(key, sizeof key);
}

TransientCipher::~TransientCipher() { SecureWipe(m_nonce, sizeof m_nonce); }

void TransientCipher::Apply(std::uint8_t* data, std::int64_t n, std::int64_t off) const noexcept {
  AESBlock counter{}, stream{};
  std::memcpy(counter.data(), m_nonce, 8);
  std::int64_t done = 0;
  while (done < n) {
    const std::int64_t pos = off + done;
    // The counter holds the nonce in bytes 0-7 and the block index big-endian in bytes 8-15;
    // example: off 37 starts at block 2 from stream byte 5, then goes on in block 3 from byte 0.
    std::uint64_t block = static_cast<std::uint64_t>(pos) / 16;
    for (int i = 0; i < 8; ++i) counter[15 - i] = static_cast<std::uint8_t>(block >> (8 * i));
    m_aes.Encrypt(counter, stream);
    int at = static_cast<int>(pos % 16);
    while (at < 16 && done < n) data[done++] ^= stream[static_cast<std::size_t>(at++)];
  }
}

}  // namespace crypto::codec
