// A write-ahead log under the shim: a 32-byte header, then frames of a
// 24-byte header and a P-byte page. Frame checksums chain over the stored
// images: after each page write the file recomputes the frame's checksum
// from the stored page. Whole-frame reads (recovery, checksum rewrites) pass
// raw; P-byte reads at frame+24 are page reads and are decrypted, and the
// stored image is remembered, because a checkpoint writes it next and must
// write it as stored.
#pragma once

#include <cstdint>

#include "crypto/codec/ShimFile.h"

namespace crypto::codec {

class CodecContext;
class MainDbFile;

class WalFile final : public ShimFile {
public:
  // main: the main database's file, or null when it is not the shim's.
  WalFile(sqlite3_file* real, MainDbFile* main) : ShimFile(FileKind::Wal, real), m_main(main) {}

  int Read(void* buf, int amt, sqlite3_int64 off) override;
  int Write(const void* buf, int amt, sqlite3_int64 off) override;

private:
  CodecContext* OwnerContext() const;
  int FixFrameChecksum(sqlite3_int64 frameOff, const std::uint8_t* frame, const std::uint8_t* page, int ps);

  MainDbFile* m_main;
};

}  // namespace crypto::codec
