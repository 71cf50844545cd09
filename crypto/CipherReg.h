// CipherReg: the algorithm registry, a fixed table of nine records filled
// at compile time, and the operations on it: choosing the algorithm from
// the key bytes, naming an algorithm, and making a cipher of a class.
//
// Search order (FName, FClass, FKeyLen):
//   aes-128 AES 16        aes-ctr-128 AESCTR 16     aes-ecb-128 AESECB 16
//   aes-192 AES 24        aes-ctr-192 AESCTR 24     aes-ecb-192 AESECB 24
//   aes-256 AES 32        aes-ctr-256 AESCTR 32     aes-ecb-256 AESECB 32
// (down the first column, then the second, then the third).
//
// FBytes is the narrow (one byte per character), zero-terminated form of
// FName. The names are narrow from the start here, so FBytes points at the
// name's own constant bytes: nothing is made at run time, and concurrent
// first use needs no care.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "crypto/Cipher.h"
#include "crypto/CipherClass.h"

namespace crypto {

struct CipherReg {
  CipherClass FClass;
  int FKeyLen;  // AES key length in bytes
  std::string_view FName;
  const char* FBytes;
};

// The nine records in search order.
std::span<const CipherReg> CipherRegistry() noexcept;

// The algorithm chosen by the key bytes, or null when none is: the first
// entry whose name, compared without regard to ASCII letter case, is
// followed at once by ":" in a key at least one byte longer than the name.
// The prefix stays part of the key material. Without a match the caller
// takes the default: CipherAES with 32 bytes ("aes-256").
const CipherReg* FindCipher(const void* aKey, std::size_t aLength) noexcept;

// The default algorithm's record ("aes-256").
const CipherReg& DefaultCipher() noexcept;

// FBytes of the first entry with this class and key length in bytes, or
// null when there is none (a key length of 0 finds nothing).
const char* CipherName(CipherClass aClass, int aKeyLen) noexcept;

// All nine names joined with ";" in registry order; a zero byte follows
// the view, so data() is also a C string.
std::string_view CipherNames() noexcept;

// ReserveLength of the class: reserved bytes per page (32, 16 or 0).
int ReserveLength(CipherClass aClass) noexcept;

// A new, unkeyed cipher of the class. Throws std::bad_alloc.
std::unique_ptr<Cipher> CreateCipher(CipherClass aClass);

}  // namespace crypto
