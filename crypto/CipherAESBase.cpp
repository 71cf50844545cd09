// CipherAESBase: the cryptors of the nonce modes and the nonce generator.
#include "crypto/CipherAESBase.h"

#include <bit>
#include <chrono>
#include <ctime>

#include "crypto/DeriveKey.h"
#include "crypto/RandomSource.h"
#include "crypto/SecureWipe.h"

namespace crypto {
namespace {

bool localTime(std::time_t t, std::tm& out) noexcept {
#if defined(_WIN32)
  return localtime_s(&out, &t) == 0;
#else
  return localtime_r(&t, &out) != nullptr;
#endif
}

// The current local date and time as days since 30 December 1899, the
// time of day as the fraction, to the millisecond. A page encryption asks
// for it each time, so the conversion of the current second to the local
// date is kept per thread and redone only when the second changes: the
// result is the same as converting every time, at a fraction of the cost.
double localDays() noexcept {
  using namespace std::chrono;
  struct Second {
    std::time_t seconds = -1;
    double days = 0.0;          // the local date, days since the epoch below
    double secondOfDay = 0.0;   // whole seconds into the local day
  };
  thread_local Second cached;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  if (seconds != cached.seconds) {
    std::tm local{};
    if (!localTime(seconds, local)) {
      return 0.0;  // only an input of the generator; its state still moves on
    }
    const sys_days date{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                        day{static_cast<unsigned>(local.tm_mday)}};
    const sys_days epoch{year{1899} / December / 30};
    cached = {seconds, static_cast<double>((date - epoch).count()),
              local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec};
  }
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return cached.days + (cached.secondOfDay + millis / 1000.0) / 86400.0;
}

}  // namespace

CipherAESBase::CipherAESBase() noexcept {
  RandomBytes(fIVSeed.data(), static_cast<int>(fIVSeed.size()));
  // The first local-time conversion of a process may load the time-zone
  // data, which allocates; do it here rather than inside Process.
  (void)localDays();
}

CipherAESBase::~CipherAESBase() {
  CipherAESBase::Clear();
  SecureWipeObject(fIVSeed);
}

void CipherAESBase::Clear() noexcept {
  fEncryptor.reset();
  fMac.reset();
  fIV.reset();
}

int CipherAESBase::NextNonce(AESBlock& aNonce) noexcept {
  if (!fIV) {
    return NotKeyed;
  }
  AESBlock dt{};
  const auto days = std::bit_cast<std::uint64_t>(localDays());
  for (std::size_t i = 0; i < 8; ++i) {
    dt[i] = static_cast<std::uint8_t>(days >> (8 * i));
  }
  AESBlock i{};
  fIV->Encrypt(dt, i);
  for (std::size_t k = 0; k < kBlockSize; ++k) {
    fIVSeed[k] ^= i[k];
  }
  fIV->Encrypt(fIVSeed, aNonce);
  for (std::size_t k = 0; k < kBlockSize; ++k) {
    fIVSeed[k] = static_cast<std::uint8_t>(aNonce[k] ^ i[k]);
  }
  fIV->Encrypt(fIVSeed, fIVSeed);
  return Done;
}

void CipherAESBase::KeyCryptors(const void* aKeyMaterial, std::size_t aKeyLength, const void* aSalt,
                                std::size_t aSaltLength, int aKeySize, bool withMac) noexcept {
  Clear();
  if (!ValidKeyParameters(aSaltLength, aKeySize)) {
    return;
  }
  const auto keyBytes = static_cast<std::size_t>(aKeySize / 8);
  const auto keyCryptor = [&](std::optional<BlockAESCryptor>& cryptor, std::uint8_t label) {
    std::uint8_t key[32];
    if (DeriveKey(label, static_cast<const std::uint8_t*>(aSalt), static_cast<const std::uint8_t*>(aKeyMaterial),
                  aKeyLength, keyBytes, key)) {
      cryptor.emplace();
      cryptor->Initialize(key, aKeySize, true);
    }
    SecureWipeObject(key);
  };
  keyCryptor(fEncryptor, kLabelEncryption);
  keyCryptor(fIV, kLabelNonce);
  if (withMac) {
    keyCryptor(fMac, kLabelAuthentication);
  }
  if (!fEncryptor || !fIV || (withMac && !fMac)) {
    Clear();
  }
}

}  // namespace crypto
