// Cipher: the page cipher interface. A cipher object is keyed by Initialize
// from the password bytes and the file salt, and then encrypts or decrypts
// the encrypted area of one page at a time with Process.
//
// Encrypted area of n 16-byte blocks, as stored:
//   CipherAES     block 0 nonce, blocks 1 ... n-2 ciphertext, block n-1 tag
//   CipherAESCTR  block 0 nonce, blocks 1 ... n-1 ciphertext
//   CipherAESECB  blocks 0 ... n-1 ciphertext
// The plaintext blocks not stored are the page's reserved bytes at its end
// (ReserveLength) and read back as zeros.
//
// Keys and key schedules are wiped by Clear and on destruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/CipherClass.h"

namespace crypto {

class Cipher {
 public:
  // Result codes of Process.
  enum Result : int {
    Done = 0,         // done; on decryption the authentication tag matched
    TagMismatch = 1,  // decryption done but the tag did not match: do not use the output
    NotKeyed = 2,     // a cryptor the mode needs is missing; nothing was done
    Unverified = 3,   // done; nothing could be verified
  };

  Cipher() = default;
  virtual ~Cipher() = default;
  Cipher(const Cipher&) = delete;
  Cipher& operator=(const Cipher&) = delete;

  // Frees the block cryptors, wiping their keys: the cipher is unkeyed.
  virtual void Clear() noexcept {}

  // Bytes the algorithm needs at the end of every page. A class-level
  // operation: each class hides it with its own value.
  static constexpr int ReserveLength() noexcept { return 0; }

  // Calls Clear, then keys the cryptors of the mode. aKeyMaterial is the
  // password as the codec holds it (aKeyLength bytes, algorithm prefix
  // included), aSalt the file salt of aSaltLength bytes, aKeySize the AES key
  // size in bits. With a key size other than 128, 192 or 256, or a salt that
  // is not 16 bytes, the cipher stays unkeyed. Allocates nothing.
  virtual void Initialize(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt,
                          std::size_t aSaltLength, int aKeySize) noexcept = 0;

  // Encrypts (AEncrypt true) or decrypts the encrypted area of page
  // APageNum (counted from 1): ACount 16-byte blocks from ApIn to ApOut,
  // two distinct, non-overlapping buffers of ACount * 16 bytes. Returns a
  // Result. Allocates nothing.
  virtual int Process(const void* ApIn, void* ApOut, std::size_t ACount, std::uint32_t APageNum,
                      bool AEncrypt) noexcept = 0;

  // True when every cryptor of the mode is present.
  virtual bool Keyed() const noexcept = 0;

  // The class of this object, as the registry names it.
  virtual CipherClass ClassOf() const noexcept = 0;

 protected:
  // True for the parameters Initialize accepts: a 16-byte salt and a key
  // size of 128, 192 or 256 bits.
  static bool ValidKeyParameters(std::size_t aSaltLength, int aKeySize) noexcept {
    return aSaltLength == 16 && (aKeySize == 128 || aKeySize == 192 || aKeySize == 256);
  }
};

}  // namespace crypto
