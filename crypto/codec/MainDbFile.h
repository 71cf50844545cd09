// A main database file under the shim. Whole pages are read and written at
// (pgno-1)*P. A 100-byte read at offset 0 during open and 16 bytes at offset
// 24 at each read transaction touch only plain header bytes and pass raw. A
// short read is a zero-filled page: it is not decrypted. No memory-mapped
// reads (io_methods v2), so every page passes here.
//
// The file owns the codec context of a keyed database: the context lives
// from the key call until the file closes or a later key call replaces it.
// Connections that share a cache share this file, and so its context.
#pragma once

#include <memory>

#include "crypto/codec/CodecContext.h"
#include "crypto/codec/ShimFile.h"

namespace crypto::codec {

class MainDbFile final : public ShimFile {
public:
  explicit MainDbFile(sqlite3_file* real) : ShimFile(FileKind::MainDb, real) {}

  int Read(void* buf, int amt, sqlite3_int64 off) override;
  int Write(const void* buf, int amt, sqlite3_int64 off) override;

  CodecContext* Context() const noexcept { return m_ctx.get(); }
  // Installs a new context, freeing the one held before.
  void SetContext(std::unique_ptr<CodecContext> ctx) noexcept { m_ctx = std::move(ctx); }

  // True when the engine's PRAGMA with these arguments (a[1] name, a[2]
  // value) must not reach the engine: no PRAGMA keys or re-keys a database
  // (keying goes through the key and re-key calls alone), and the page size
  // of an encrypted file with content never changes.
  bool SwallowsPragma(char** a);

private:
  std::unique_ptr<CodecContext> m_ctx;
};

}  // namespace crypto::codec
