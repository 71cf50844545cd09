// CipherReg: the registry table and its look-ups.
#include "crypto/CipherReg.h"

#include <array>

#include "crypto/CipherAES.h"
#include "crypto/CipherAESCTR.h"
#include "crypto/CipherAESECB.h"

namespace crypto {
namespace {

// FBytes and FName share the same string literal, so FBytes is zero-terminated for free.
constexpr CipherReg entry(CipherClass cls, int keyLen, const char* name) {
  return CipherReg{cls, keyLen, std::string_view(name), name};
}

// The order is significant: FindCipher and CipherName both return the first match.
constexpr std::array<CipherReg, 9> kRegistry = {
    entry(CipherClass::AES, 16, "aes-128"),        entry(CipherClass::AES, 24, "aes-192"),
    entry(CipherClass::AES, 32, "aes-256"),        entry(CipherClass::AESCTR, 16, "aes-ctr-128"),
    entry(CipherClass::AESCTR, 24, "aes-ctr-192"), entry(CipherClass::AESCTR, 32, "aes-ctr-256"),
    entry(CipherClass::AESECB, 16, "aes-ecb-128"), entry(CipherClass::AESECB, 24, "aes-ecb-192"),
    entry(CipherClass::AESECB, 32, "aes-ecb-256"),
};

// An index into kRegistry, so it must be updated whenever the table is reordered.
constexpr std::size_t kDefaultEntry = 2;  // "aes-256"

// Room for every name with a separator after it; the last one becomes the
// terminating zero.
constexpr std::size_t namesSize() {
  // The sum counts each name plus one byte: 3 × 7 + 6 × 11 = 87 characters, plus 9 bytes, gives
  // 96.
  std::size_t size = 0;
  for (const CipherReg& reg : kRegistry) {
    size += reg.FName.size() + 1;
  }
  return size;
}

// The names joined with ";", made at compile time.
constexpr std::array<char, namesSize()> kNames = [] {
  // joined starts all zeros, and the 87 characters and 8 separators fill bytes 0 to 94, so byte 95
  // stays zero.
  std::array<char, namesSize()> joined{};
  std::size_t at = 0;
  for (const CipherReg& reg : kRegistry) {
    if (at != 0) {
      joined[at++] = ';';
    }
    for (const char c : reg.FName) {
      joined[at++] = c;
    }
  }
  return joined;
}();

// Only A to Z are folded; the registry names are lowercase, so lowering the key is enough for the
// comparison.
constexpr unsigned char asciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool hasPrefix(const unsigned char* key, std::size_t length, std::string_view name) noexcept {
  // The length check comes before reading key[name.size()], which keeps the read in bounds:
  // "aes-128" of length 7 fails, while "AES-128:pw" matches.
  if (length < name.size() + 1 || key[name.size()] != ':') {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (asciiLower(key[i]) != static_cast<unsigned char>(name[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::span<const CipherReg> CipherRegistry() noexcept {
  return kRegistry;
}

const CipherReg* FindCipher(const void* aKey, std::size_t aLength) noexcept {
  const auto* key = static_cast<const unsigned char*>(aKey);
  // The ":" must follow the name at once, so "aes-ctr-128:" never matches "aes-128".
  for (const CipherReg& reg : kRegistry) {
    if (hasPrefix(key, aLength, reg.FName)) {
      return &reg;
    }
  }
  return nullptr;
}

const CipherReg& DefaultCipher() noexcept {
  return kRegistry[kDefaultEntry];
}

const char* CipherName(CipherClass aClass, int aKeyLen) noexcept {
  for (const CipherReg& reg : kRegistry) {
    if (reg.FClass == aClass && reg.FKeyLen == aKeyLen) {
      return reg.FBytes;
    }
  }
  return nullptr;
}

std::string_view CipherNames() noexcept {
  // The length excludes the final zero, which the view leaves out but which still follows data().
  return std::string_view(kNames.data(), kNames.size() - 1);
}

int ReserveLength(CipherClass aClass) noexcept {
  switch (aClass) {
    case CipherClass::AES: return CipherAES::ReserveLength();
    case CipherClass::AESCTR: return CipherAESCTR::ReserveLength();
    case CipherClass::AESECB: return CipherAESECB::ReserveLength();
  }
  // A value outside the three enumerators reaches this line and gets the base class's 0.
  return Cipher::ReserveLength();
}

std::unique_ptr<Cipher> CreateCipher(CipherClass aClass) {
  switch (aClass) {
    case CipherClass::AES: return std::make_unique<CipherAES>();
    case CipherClass::AESCTR: return std::make_unique<CipherAESCTR>();
    case CipherClass::AESECB: return std::make_unique<CipherAESECB>();
  }
  // A value outside the three enumerators gives null rather than a cipher.
  return nullptr;
}

}  // namespace crypto
