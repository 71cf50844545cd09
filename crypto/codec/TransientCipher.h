// Encryption of the engine's transient files (temporary databases, statement
// journals, sorter runs) when they go to disk: each file gets a throwaway
// random AES-256 key and nonce, and every byte is XORed with the counter-mode
// key stream of its file offset, so reads and writes of any length and
// offset work and nothing of a keyed database reaches the disk in the clear.
#pragma once

#include <cstdint>

#include "crypto/BlockAESCryptor.h"

namespace crypto::codec {

class TransientCipher {
public:
  TransientCipher();
  ~TransientCipher();
  TransientCipher(const TransientCipher&) = delete;
  TransientCipher& operator=(const TransientCipher&) = delete;

  // XORs n bytes at data with the key stream at file offset off.
  void Apply(std::uint8_t* data, std::int64_t n, std::int64_t off) const noexcept;

private:
  BlockAESCryptor m_aes;
  std::uint8_t m_nonce[8];
};

}  // namespace crypto::codec
