// RandomSource: the installable random source and its default, the
// operating system's generator: getrandom(2) with /dev/urandom as the
// fallback on Linux, BCryptGenRandom (the system-preferred generator) on
// Windows. This file is the random source's platform seam.
#include "crypto/RandomSource.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#elif defined(__linux__)
#include <sys/random.h>
#endif

namespace crypto {
namespace {

[[noreturn]] void noRandomness() noexcept {
  std::fputs("crypto: no source of random bytes\n", stderr);
  std::abort();
}

#if defined(_WIN32)

void systemRandom(int n, void* out) noexcept {
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(n),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    noRandomness();
  }
}

#else

bool readUrandom(unsigned char* out, std::size_t n) noexcept {
  std::FILE* f = std::fopen("/dev/urandom", "rb");
  if (f == nullptr) {
    return false;
  }
  const bool ok = std::fread(out, 1, n, f) == n;
  std::fclose(f);
  return ok;
}

void systemRandom(int n, void* out) noexcept {
  unsigned char* p = static_cast<unsigned char*>(out);
  std::size_t left = static_cast<std::size_t>(n);
#if defined(__linux__)
  while (left > 0) {
    const ssize_t got = getrandom(p, left, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;  // ENOSYS and the like: try the device below
    }
    p += got;
    left -= static_cast<std::size_t>(got);
  }
#endif
  if (left > 0 && !readUrandom(p, left)) {
    noRandomness();
  }
}

#endif

std::atomic<RandomFunction> g_source{&systemRandom};

}  // namespace

void SetRandomSource(RandomFunction f) noexcept {
  g_source.store(f != nullptr ? f : &systemRandom);
}

void RandomBytes(void* out, int n) noexcept {
  if (n > 0) {
    g_source.load()(n, out);
  }
}

}  // namespace crypto
