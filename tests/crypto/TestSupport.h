// Helpers shared by the crypto tests: hex texts, running a check on every
// AES path the machine has, and making keyed ciphers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/AESKernels.h"
#include "crypto/Cipher.h"
#include "crypto/CipherReg.h"

namespace crypto_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

inline std::string ToHex(const std::uint8_t* data, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

inline std::string ToHex(const Bytes& b) {
  return ToHex(b.data(), b.size());
}

inline Bytes FromText(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The paths this machine can run: the table path always, the hardware path
// where the processor has AES-NI, the vector path where it also has VAES.
inline std::vector<crypto::AESPath> AvailablePaths() {
  std::vector<crypto::AESPath> paths{crypto::AESPath::Table};
  if (crypto::HardwareAESAvailable()) {
    paths.push_back(crypto::AESPath::Hardware);
  }
  if (crypto::VectorAESAvailable()) {
    paths.push_back(crypto::AESPath::Vector);
  }
  return paths;
}

inline const char* PathName(crypto::AESPath path) {
  switch (path) {
    case crypto::AESPath::Table:
      return "table path";
    case crypto::AESPath::Hardware:
      return "hardware path";
    case crypto::AESPath::Vector:
      return "vector path";
  }
  return "?";
}

// Makes path the active one while it lives.
class ScopedAESPath {
 public:
  explicit ScopedAESPath(crypto::AESPath path) : m_previous(crypto::ActiveAESPath()) {
    crypto::SelectAESPath(path);
  }
  ~ScopedAESPath() { crypto::SelectAESPath(m_previous); }
  ScopedAESPath(const ScopedAESPath&) = delete;
  ScopedAESPath& operator=(const ScopedAESPath&) = delete;

 private:
  crypto::AESPath m_previous;
};

// The salt of the reference vectors: a0 a1 ... af.
inline Bytes TestSalt() {
  Bytes salt(16);
  for (std::size_t i = 0; i < salt.size(); ++i) {
    salt[i] = static_cast<std::uint8_t>(0xa0 + i);
  }
  return salt;
}

// A cipher of the registry entry keyed with the password and TestSalt().
inline std::unique_ptr<crypto::Cipher> KeyedCipher(const crypto::CipherReg& reg, std::string_view password) {
  auto cipher = crypto::CreateCipher(reg.FClass);
  const Bytes salt = TestSalt();
  cipher->Initialize(password.data(), password.size(), salt.data(), salt.size(), reg.FKeyLen * 8);
  return cipher;
}

// A recognisable plaintext: byte i is (7i + 3) mod 256.
inline Bytes Pattern(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<std::uint8_t>(7 * i + 3);
  }
  return out;
}

}  // namespace crypto_test
