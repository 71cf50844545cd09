// AESKernels: the bulk AES operations that the ciphers run per page, in two
// implementations with byte-identical results: the table path (portable,
// always present) and the hardware path (AES-NI, x86 only, used when the
// processor has it). The vector path is the hardware path with its counter
// mode on 256-bit registers (VAES with AVX2), for processors that have
// those too. The widest path the processor runs is chosen once at start;
// tests and benchmarks can change it with SelectAESPath.
//
// All kernels take key schedules in the form BlockAESCryptor keeps them
// (see AESTables.h): 4 * (rounds + 1) words, round 0 first; a decryption
// schedule is the one of the equivalent inverse cipher. Buffers are any
// byte addresses (no alignment needed); in and out either are the same or
// do not overlap. No kernel allocates or fails.
//
// This header is included by the AES-NI unit, which is compiled with
// instruction-set flags of its own: keep it free of inline code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crypto {

struct AESKernels {
  // Each of the blocks at in, encrypted (decrypted) by itself, to out.
  void (*encryptBlocks)(const std::uint32_t* rk, int rounds, const std::uint8_t* in,
                        std::uint8_t* out, std::size_t blocks);
  void (*decryptBlocks)(const std::uint32_t* rk, int rounds, const std::uint8_t* in,
                        std::uint8_t* out, std::size_t blocks);

  // Counter mode: out block i = in block i XOR E(prefix[0..11] || BE32(i)),
  // for i = 0 ... blocks - 1.
  void (*counterXor)(const std::uint32_t* rk, int rounds, const std::uint8_t* prefix,
                     const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

  // Counter mode under ke combined with a CBC-MAC under ka over the
  // ciphertext, both schedules of the same size. The chain value mac (16
  // bytes) is updated in place: mac = E_ka(mac XOR C_i) for each ciphertext
  // block C_i in order. For encryption in holds the plaintext and out
  // receives C_i; for decryption in holds C_i and out receives the plaintext.
  void (*counterMacEncrypt)(const std::uint32_t* ke, const std::uint32_t* ka, int rounds,
                            const std::uint8_t* prefix, const std::uint8_t* in,
                            std::uint8_t* out, std::size_t blocks, std::uint8_t* mac);
  void (*counterMacDecrypt)(const std::uint32_t* ke, const std::uint32_t* ka, int rounds,
                            const std::uint8_t* prefix, const std::uint8_t* in,
                            std::uint8_t* out, std::size_t blocks, std::uint8_t* mac);
};

using CounterXorKernel = decltype(AESKernels::counterXor);

enum class AESPath { Table, Hardware, Vector };

// The kernels in use now. Chosen at start: the vector path when the
// processor supports it, else the hardware path when it supports that,
// else the table path.
const AESKernels& ActiveAESKernels() noexcept;

// True when this build has the hardware path and the processor can run it.
bool HardwareAESAvailable() noexcept;

// True when this build has the vector path and the processor can run it
// (implies HardwareAESAvailable()).
bool VectorAESAvailable() noexcept;

// Makes path the active one; false (and no change) when the path asked for
// is not available. Meant for tests and
// benchmarks: switch only while no cipher is working on another thread.
bool SelectAESPath(AESPath path) noexcept;

AESPath ActiveAESPath() noexcept;

// The implementations; the hardware and vector ones are null in a build
// without them. VectorCounterXorKernel is the vector path's own kernel, the
// rest of that path is the hardware path's.
const AESKernels& TableAESKernels() noexcept;
const AESKernels* HardwareAESKernels() noexcept;
const AESKernels* VectorAESKernels() noexcept;
CounterXorKernel VectorCounterXorKernel() noexcept;

}  // namespace crypto
