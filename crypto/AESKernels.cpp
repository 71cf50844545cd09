// AESKernels: choosing the active implementation at run time.
#include "crypto/AESKernels.h"

#include <atomic>

namespace crypto {
namespace {

// Both features are required because the hardware unit also uses SSE4.1 instructions.
// __builtin_cpu_init fills the feature data that __builtin_cpu_supports reads, which matters when
// this runs during static initialisation.
bool cpuHasAES() noexcept {
#if defined(MB_HAVE_AESNI)
  __builtin_cpu_init();
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
#else
  return false;
#endif
}

// The compiler's check of AVX2 also asks whether the system saves the
// 256-bit registers.
bool cpuHasVAES() noexcept {
#if defined(MB_HAVE_VAES)
  __builtin_cpu_init();
  return __builtin_cpu_supports("vaes") && __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Tries the widest path first and falls back to the table path, so the result is never null.
const AESKernels* startKernels() noexcept {
  if (VectorAESAvailable()) {
    return VectorAESKernels();
  }
  return HardwareAESAvailable() ? HardwareAESKernels() : &TableAESKernels();
}

// A function-local static, so detection runs once, on the first call to any accessor, under C++'s
// thread-safe static initialisation. Later calls only read or replace the pointer.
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

#if !defined(MB_HAVE_VAES)
CounterXorKernel VectorCounterXorKernel() noexcept {
  return nullptr;
}
#endif

const AESKernels* VectorAESKernels() noexcept {
  // Built once as a copy of the hardware table with only counterXor replaced, so the vector path
  // shares every other kernel. It is null when either piece is absent from this build. The
  // processor check is left to VectorAESAvailable.
  static const AESKernels* const kernels = []() -> const AESKernels* {
    const AESKernels* hardware = HardwareAESKernels();
    const CounterXorKernel counterXor = VectorCounterXorKernel();
    if (hardware == nullptr || counterXor == nullptr) {
      return nullptr;
    }
    static AESKernels vector = *hardware;
    vector.counterXor = counterXor;
    return &vector;
  }();
  return kernels;
}

bool HardwareAESAvailable() noexcept {
  // Ask the processor first: nothing of the hardware unit runs before it said yes.
  static const bool available = cpuHasAES() && HardwareAESKernels() != nullptr;
  return available;
}

bool VectorAESAvailable() noexcept {
  static const bool available = HardwareAESAvailable() && cpuHasVAES() && VectorAESKernels() != nullptr;
  return available;
}

const AESKernels& ActiveAESKernels() noexcept {
  // Never null: the atomic starts from startKernels, and SelectAESPath stores a hardware or vector
  // pointer only after its availability check.
  return *active().load(std::memory_order_relaxed);
}

bool SelectAESPath(AESPath path) noexcept {
  switch (path) {
    case AESPath::Vector:
      if (!VectorAESAvailable()) {
        return false;
      }
      active().store(VectorAESKernels());
      return true;
    case AESPath::Hardware:
      if (!HardwareAESAvailable()) {
        return false;
      }
      active().store(HardwareAESKernels());
      return true;
    case AESPath::Table:
      active().store(&TableAESKernels());
      return true;
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

AESPath ActiveAESPath() noexcept {
  const AESKernels* kernels = &ActiveAESKernels();
  if (kernels == &TableAESKernels()) {
    return AESPath::Table;
  }
  return kernels == HardwareAESKernels() ? AESPath::Hardware : AESPath::Vector;
}

}  // namespace crypto
