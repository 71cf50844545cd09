// AESKernels: choosing the active implementation at run time.
#include "crypto/AESKernels.h"

#include <atomic>

namespace crypto {
namespace {

bool cpuHasAES() noexcept {
#if defined(MB_HAVE_AESNI)
  __builtin_cpu_init();
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
#else
  return false;
#endif
}

const AESKernels* startKernels() noexcept {
  return HardwareAESAvailable() ? HardwareAESKernels() : &TableAESKernels();
}

std::atomic<const AESKernels*>& active() noexcept {
  static std::atomic<const AESKernels*> kernels{startKernels()};
  return kernels;
}

}  // namespace

#if !defined(MB_HAVE_AESNI)
const AESKernels* HardwareAESKernels() noexcept {
  return nullptr;
}
#endif

bool HardwareAESAvailable() noexcept {
  // Ask the processor first: nothing of the hardware unit runs before it said yes.
  static const bool available = cpuHasAES() && HardwareAESKernels() != nullptr;
  return available;
}

const AESKernels& ActiveAESKernels() noexcept {
  return *active().load(std::memory_order_relaxed);
}

bool SelectAESPath(AESPath path) noexcept {
  if (path == AESPath::Hardware) {
    if (!HardwareAESAvailable()) {
      return false;
    }
    active().store(HardwareAESKernels());
  } else {
    active().store(&TableAESKernels());
  }
  return true;
}

AESPath ActiveAESPath() noexcept {
  return &ActiveAESKernels() == &TableAESKernels() ? AESPath::Table : AESPath::Hardware;
}

}  // namespace crypto
