// SecureWipe: a memset that survives dead-store elimination.
#include "crypto/SecureWipe.h"

#include <cstring>

namespace crypto {

void SecureWipe(void* p, std::size_t n) noexcept {
  if (n == 0) {
    return;
  }
#if defined(__GNUC__) || defined(__clang__)
  std::memset(p, 0, n);
  // The empty asm claims to read the memory, so the stores above are live.
  __asm__ __volatile__("" : : "r"(p) : "memory");
#else
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
  while (n-- > 0) {
    *bytes++ = 0;
  }
#endif
}

}  // namespace crypto
