// SecureWipe: overwrites secrets with zeros in a way the optimiser may not
// drop. Every owner of a key, a derived key, key material or a key schedule
// calls it when it lets go of that memory.
#pragma once

#include <cstddef>

namespace crypto {

// Sets n bytes at p to zero; p may be null when n is 0. Never fails.
void SecureWipe(void* p, std::size_t n) noexcept;

// Wipes a whole object or array of trivially copyable type.
template <typename T>
void SecureWipeObject(T& object) noexcept {
  SecureWipe(&object, sizeof object);
}

}  // namespace crypto
