// RandomSource: the one place where this library draws random bytes (the
// starting state of every nonce generator). The library cannot call the
// database engine, so the engine's generator is installed here from outside;
// until then, and after SetRandomSource(nullptr), the operating system's
// generator (getrandom(2); BCryptGenRandom on Windows) serves.
#pragma once

namespace crypto {

// Fills n bytes at out with random bytes. Same shape as sqlite3_randomness.
using RandomFunction = void (*)(int n, void* out);

// Installs f as the source of random bytes; nullptr restores the default.
// Safe to call from any thread; a call already running keeps its old source.
void SetRandomSource(RandomFunction f) noexcept;

// Fills n bytes at out from the installed source. n <= 0 does nothing.
// The default source never returns without filling the bytes: if the
// operating system cannot give random bytes at all, the process is ended,
// because a predictable nonce seed would silently weaken every cipher.
void RandomBytes(void* out, int n) noexcept;

}  // namespace crypto
