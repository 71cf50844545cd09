// cipher_bench: MB/s (10^6 bytes per second) of encrypting and decrypting
// 4096-byte pages with each of the nine algorithms, on the table path, the
// hardware path (AES-NI) and the vector path (VAES), and of memcpy between
// the same buffers as the ceiling. Each figure is the best of three timed
// runs of about 0.1 s of processor time over 256 pages (1 MiB in, 1 MiB
// out); processor time, as openssl speed counts, keeps the figures steady
// on a shared machine.
//
// Beside each algorithm, in the same run, openssl's figure for 4096-byte
// buffers and the same key size ("openssl speed -evp aes-N-ctr -bytes 4096",
// likewise -ecb for the block mode and, for both directions of the
// authenticated mode, whose MAC chain is serial both ways, the serial chain
// of -cbc encryption), best of three runs of 1 s, and the ratio of our
// widest path to it. Without an openssl program on PATH the bench says so
// and measures only our paths. With openssl it runs for about a minute;
// "--no-openssl" leaves it out.
#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "crypto/AESKernels.h"
#include "crypto/Cipher.h"
#include "crypto/CipherReg.h"

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kPages = 256;
constexpr std::size_t kBlocks = kPageSize / 16;
constexpr double kRunSeconds = 0.1;
constexpr int kRuns = 3;

// The processor time of this process: what openssl speed divides by (its
// user time, unless told -elapsed), and, unlike the wall clock, not
// stretched by other programs that share the processor.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Repeats pass (one sweep over all pages) for about kRunSeconds, kRuns
// times; returns the best rate in MB/s.
double rate(const std::function<void()>& pass) {
  pass();  // warm caches and branch predictors
  double best = 0.0;
  for (int run = 0; run < kRuns; ++run) {
    std::size_t passes = 0;
    const double start = cpuSeconds();
    double seconds = 0.0;
    do {
      pass();
      ++passes;
      seconds = cpuSeconds() - start;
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

// The first executable "openssl" in a folder of PATH, or none.
std::optional<std::string> findOpenssl() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/openssl";
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Runs openssl with args (no shell) and returns what it wrote to stdout.
std::optional<std::string> runProgram(const std::string& program, std::vector<std::string> args) {
  int fds[2];
  if (pipe(fds) != 0) {
    return std::nullopt;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
    }
    close(fds[0]);
    close(fds[1]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string output;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return output;
}

// openssl's MB/s for evpName on 4096-byte buffers, best of kRuns runs of
// 1 s, from its machine-readable result line "+F:<n>:<NAME>:<bytes/s>";
// none when it fails or prints no such line.
std::optional<double> opensslRate(const std::string& openssl, const std::string& evpName, bool decrypt) {
  std::optional<double> best;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::string> args{"speed", "-mr", "-evp", evpName, "-bytes", std::to_string(kPageSize), "-seconds",
                                  "1"};
    if (decrypt) {
      args.emplace_back("-decrypt");
    }
    const std::optional<std::string> output = runProgram(openssl, std::move(args));
    if (!output) {
      return std::nullopt;
    }
    std::size_t at = output->find("+F:");
    if (at == std::string::npos) {
      return std::nullopt;
    }
    const std::size_t end = output->find('\n', at);
    const std::string line = output->substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::size_t lastColon = line.rfind(':');
    char* parsedEnd = nullptr;
    const double bytesPerSecond = std::strtod(line.c_str() + lastColon + 1, &parsedEnd);
    if (parsedEnd == line.c_str() + lastColon + 1 || bytesPerSecond <= 0.0) {
      return std::nullopt;
    }
    best = std::max(best.value_or(0.0), bytesPerSecond / 1e6);
  }
  return best;
}

// openssl's cipher of the same key size nearest to the algorithm.
std::string opensslName(const crypto::CipherReg& reg) {
  const char* mode = reg.FClass == crypto::CipherClass::AESCTR   ? "ctr"
                     : reg.FClass == crypto::CipherClass::AESECB ? "ecb"
                                                                   : "cbc";
  return "aes-" + std::to_string(reg.FKeyLen * 8) + "-" + mode;
}

std::string cell(std::optional<double> v, const char* format = "%.1f") {
  if (!v) {
    return "n/a";
  }
  char text[32];
  std::snprintf(text, sizeof text, format, *v);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool wantOpenssl = true;
  for (int a = 1; a < argc; ++a) {
    if (std::string_view(argv[a]) == "--no-openssl") {
      wantOpenssl = false;
    } else {
      std::fprintf(stderr, "usage: cipher_bench [--no-openssl]\n");
      return 2;
    }
  }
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
  const bool vector = crypto::VectorAESAvailable();
  const std::optional<std::string> openssl = wantOpenssl ? findOpenssl() : std::nullopt;
  if (!wantOpenssl) {
    std::printf("openssl figures left out (--no-openssl)\n\n");
  } else if (!openssl) {
    std::printf("no openssl program on PATH: openssl figures not measured\n\n");
  } else {
    std::printf("openssl: %s, best of %d runs of 1 s; ratio = our widest path / openssl\n\n", openssl->c_str(),
                kRuns);
  }
  std::printf("%-12s %9s %9s %9s %9s %9s %9s %-12s %9s %9s %7s %7s\n", "algorithm", "table enc", "table dec",
              "hw enc", "hw dec", "vec enc", "vec dec", "openssl", "enc", "dec", "enc %", "dec %");
  bool ok = true;
  for (const crypto::CipherReg& reg : crypto::CipherRegistry()) {
    crypto::SelectAESPath(crypto::AESPath::Table);
    const Figures table = measure(reg, plain, stored, out);
    std::optional<Figures> hw;
    std::optional<Figures> vec;
    if (hardware) {
      crypto::SelectAESPath(crypto::AESPath::Hardware);
      hw = measure(reg, plain, stored, out);
    }
    if (vector) {
      crypto::SelectAESPath(crypto::AESPath::Vector);
      vec = measure(reg, plain, stored, out);
    }
    ok = ok && table.ok && (!hw || hw->ok) && (!vec || vec->ok);
    const Figures& widest = vec ? *vec : hw ? *hw : table;
    const std::string evpName = opensslName(reg);
    std::optional<double> sslEnc;
    std::optional<double> sslDec;
    if (openssl) {
      sslEnc = opensslRate(*openssl, evpName, false);
      // CBC decryption runs its blocks side by side; the MAC chain cannot.
      sslDec = reg.FClass == crypto::CipherClass::AES ? sslEnc : opensslRate(*openssl, evpName, true);
    }
    const auto percent = [](double ours, std::optional<double> theirs) -> std::optional<double> {
      if (!theirs) {
        return std::nullopt;
      }
      return 100.0 * ours / *theirs;
    };
    std::printf("%-12s %9.1f %9.1f %9s %9s %9s %9s %-12s %9s %9s %7s %7s\n", reg.FBytes, table.encrypt,
                table.decrypt, cell(hw ? std::optional(hw->encrypt) : std::nullopt).c_str(),
                cell(hw ? std::optional(hw->decrypt) : std::nullopt).c_str(),
                cell(vec ? std::optional(vec->encrypt) : std::nullopt).c_str(),
                cell(vec ? std::optional(vec->decrypt) : std::nullopt).c_str(), openssl ? evpName.c_str() : "-",
                cell(sslEnc).c_str(), cell(sslDec).c_str(), cell(percent(widest.encrypt, sslEnc), "%.0f").c_str(),
                cell(percent(widest.decrypt, sslDec), "%.0f").c_str());
    std::fflush(stdout);
  }
  if (!hardware) {
    std::printf("\nthis processor has no AES instructions: hardware and vector paths not measured\n");
  } else if (!vector) {
    std::printf("\nthis processor (or build) has no VAES: vector path not measured\n");
  }
  if (openssl) {
    std::printf("\nopenssl has no mode of its own like the authenticated one: both its directions compare with\n"
                "aes-N-cbc encryption, whose serial chain limits it the same way\n");
  }
  if (!ok) {
    std::printf("\na cipher reported an error during the run\n");
    return 1;
  }
  return 0;
}
