// A transient file under the shim (temporary database, statement journal,
// sorter run, ...): every byte passes its own throwaway cipher, so reads
// and writes of any length and offset work.
#pragma once

#include "crypto/codec/ShimFile.h"
#include "crypto/codec/TransientCipher.h"

namespace crypto::codec {

class TransientFile final : public ShimFile {
public:
  explicit TransientFile(sqlite3_file* real) : ShimFile(FileKind::Transient, real) {}

  int Read(void* buf, int amt, sqlite3_int64 off) override;
  int Write(const void* buf, int amt, sqlite3_int64 off) override;

private:
  TransientCipher m_cipher;
};

}  // namespace crypto::codec
