// BlockAESCryptor: one AES key schedule (FIPS-197, 128-, 192- or 256-bit
// keys), built either for encryption or for decryption.
//
// The schedule is kept as 32-bit column words (see AESTables.h); a
// decryption schedule is the one of the equivalent inverse cipher: the
// encryption schedule with InvMixColumns applied to the round keys of rounds
// 1 ... Nr-1 and the rounds in reverse order. The block operations run on
// the active AES path (AESKernels.h), table-driven or hardware, with the
// same results.
//
// The round keys are key material: the destructor and every new Initialize
// wipe them. The object can be neither copied nor moved, so no copy of a
// schedule is left behind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "crypto/AESBlock.h"

namespace crypto {

class BlockAESCryptor {
 public:
  // Room for the largest schedule: 4 * (14 + 1) words.
  using TKeyArray = std::array<std::uint32_t, 60>;

  BlockAESCryptor() noexcept = default;
  ~BlockAESCryptor();
  BlockAESCryptor(const BlockAESCryptor&) = delete;
  BlockAESCryptor& operator=(const BlockAESCryptor&) = delete;

  // Builds the schedule for AKeySize bits (128, 192 or 256) from the key
  // bytes at AKey (AKeySize / 8 of them), for encryption when AEncrypt is
  // true and for decryption otherwise, and returns true. Any other size
  // leaves the cryptor uninitialised and returns false.
  bool Initialize(const void* AKey, int AKeySize, bool AEncrypt) noexcept;

  // One block of 16 bytes. The cryptor must be initialised for that
  // direction. AIn and AOut may be the same block.
  void Encrypt(const std::uint8_t* AIn, std::uint8_t* AOut) const noexcept { EncryptBlocks(AIn, AOut, 1); }
  void Decrypt(const std::uint8_t* AIn, std::uint8_t* AOut) const noexcept { DecryptBlocks(AIn, AOut, 1); }
  void Encrypt(const AESBlock& AIn, AESBlock& AOut) const noexcept { EncryptBlocks(AIn.data(), AOut.data(), 1); }
  void Decrypt(const AESBlock& AIn, AESBlock& AOut) const noexcept { DecryptBlocks(AIn.data(), AOut.data(), 1); }

  // ECB over blocks 16-byte blocks, for a cryptor of the matching direction;
  // in and out are the same or do not overlap.
  void EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const noexcept;
  void DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const noexcept;

  // Counter mode with counter blocks prefix[0..11] || BE32(i), i from 0; for
  // an encryption cryptor. in and out are the same or do not overlap.
  void CounterXor(const std::uint8_t* prefix, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t blocks) const noexcept;

  bool Initialized() const noexcept { return FInitialized; }
  bool ForEncryption() const noexcept { return FEncrypt; }
  int Rounds() const noexcept { return FRounds; }
  const std::uint32_t* RoundKeys() const noexcept { return FRK.data(); }

 private:
  void wipe() noexcept;

  TKeyArray FRK{};
  int FRounds = 0;
  bool FInitialized = false;
  bool FEncrypt = false;
};

}  // namespace crypto
