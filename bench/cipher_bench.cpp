// cipher_bench: MB/s (10^6 bytes per second) of encrypting and decrypting
// 4096-byte pages with each of the nine algorithms, on the table path and
// on the hardware path, and of memcpy between the same buffers as the
// ceiling. Each figure is the best of three timed runs of about 0.1 s over
// 256 pages (1 MiB in, 1 MiB out). Runs in well under 30 s.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "crypto/AESKernels.h"
#include "crypto/Cipher.h"
#include "crypto/CipherReg.h"

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kPages = 256;
constexpr std::size_t kBlocks = kPageSize / 16;
constexpr double kRunSeconds = 0.1;
constexpr int kRuns = 3;

using Clock = std::chrono::steady_clock;

// Repeats pass (one sweep over all pages) for about kRunSeconds, kRuns
// times; returns the best rate in MB/s.
double rate(const std::function<void()>& pass) {
  pass();  // warm caches and branch predictors
  double best = 0.0;
  for (int run = 0; run < kRuns; ++run) {
    std::size_t passes = 0;
    const auto start = Clock::now();
    double seconds = 0.0;
    do {
      pass();
      ++passes;
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < kRunSeconds);
    best = std::max(best, static_cast<double>(passes * kPages * kPageSize) / seconds / 1e6);
  }
  return best;
}

struct Figures {
  double encrypt = 0.0;
  double decrypt = 0.0;
  bool ok = true;
};

Figures measure(const crypto::CipherReg& reg, const std::vector<std::uint8_t>& plain,
                std::vector<std::uint8_t>& stored, std::vector<std::uint8_t>& out) {
  auto cipher = crypto::CreateCipher(reg.FClass);
  const std::uint8_t salt[16] = {0x5a, 0x17, 0x3c, 0x99, 0x01, 0xee, 0x42, 0x80,
                                 0x7f, 0x10, 0xc3, 0x2d, 0x66, 0xb4, 0x08, 0xd1};
  cipher->Initialize("benchmark", 9, salt, sizeof salt, reg.FKeyLen * 8);
  Figures f;
  const auto sweep = [&](const std::vector<std::uint8_t>& from, std::vector<std::uint8_t>& to, bool encrypt) {
    for (std::size_t p = 0; p < kPages; ++p) {
      const int r = cipher->Process(from.data() + p * kPageSize, to.data() + p * kPageSize, kBlocks,
                                    static_cast<std::uint32_t>(p + 2), encrypt);
      f.ok = f.ok && (r == crypto::Cipher::Done || r == crypto::Cipher::Unverified);
    }
  };
  f.encrypt = rate([&] { sweep(plain, stored, true); });
  f.decrypt = rate([&] { sweep(stored, out, false); });
  return f;
}

}  // namespace

int main() {
  std::vector<std::uint8_t> plain(kPages * kPageSize);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    plain[i] = static_cast<std::uint8_t>(i * 131 + 7);
  }
  std::vector<std::uint8_t> stored(plain.size());
  std::vector<std::uint8_t> out(plain.size());

  std::printf("page cipher throughput, %zu-byte pages, %zu pages per sweep, MB/s (10^6 bytes/s)\n", kPageSize,
              kPages);
  const double copy = rate([&] {
    for (std::size_t p = 0; p < kPages; ++p) {
      std::memcpy(out.data() + p * kPageSize, plain.data() + p * kPageSize, kPageSize);
    }
  });
  std::printf("memcpy of the same buffers (ceiling): %.0f\n\n", copy);

  const bool hardware = crypto::HardwareAESAvailable();
  std::printf("%-12s %12s %12s %12s %12s\n", "algorithm", "table enc", "table dec", "hw enc", "hw dec");
  bool ok = true;
  for (const crypto::CipherReg& reg : crypto::CipherRegistry()) {
    crypto::SelectAESPath(crypto::AESPath::Table);
    const Figures table = measure(reg, plain, stored, out);
    Figures hw;
    if (hardware) {
      crypto::SelectAESPath(crypto::AESPath::Hardware);
      hw = measure(reg, plain, stored, out);
    }
    ok = ok && table.ok && hw.ok;
    if (hardware) {
      std::printf("%-12s %12.1f %12.1f %12.1f %12.1f\n", reg.FBytes, table.encrypt, table.decrypt, hw.encrypt,
                  hw.decrypt);
    } else {
      std::printf("%-12s %12.1f %12.1f %12s %12s\n", reg.FBytes, table.encrypt, table.decrypt, "n/a", "n/a");
    }
    std::fflush(stdout);
  }
  if (!hardware) {
    std::printf("\nthis processor has no AES instructions: hardware path not measured\n");
  }
  if (!ok) {
    std::printf("\na cipher reported an error during the run\n");
    return 1;
  }
  return 0;
}
