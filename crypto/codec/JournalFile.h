// A rollback journal under the shim. Headers are written at sector-aligned
// offsets; a record is a 4-byte page number at off, the P-byte page at
// off+4 (never sector-aligned) and a 4-byte checksum that adds every 200th
// byte of the image from P-200 down.
//
// Records hold the stored image of the page, read from the database file
// when the engine journals it, and the checksum is moved by the difference
// between the two images, so that it is the engine's checksum over the
// stored image. Reading a record back, the file decrypts it and moves the
// checksum the other way, so a torn record still fails the engine's check.
// A journal left by another run is played back only when the opener's key
// reads the database (see OpenerKeyReadsDatabase).
#pragma once

#include <cstdint>

#include "crypto/codec/ShimFile.h"

namespace crypto::codec {

class CodecContext;
class MainDbFile;

class JournalFile final : public ShimFile {
public:
  // main: the main database's file, or null when it is not the shim's.
  JournalFile(sqlite3_file* real, MainDbFile* main);

  int Read(void* buf, int amt, sqlite3_int64 off) override;
  int Write(const void* buf, int amt, sqlite3_int64 off) override;

private:
  CodecContext* OwnerContext() const;
  bool Page1BeforeTransaction(CodecContext* ctx, std::uint8_t* page);
  bool OpenerKeyReadsDatabase(CodecContext* ctx);

  MainDbFile* m_main;
  // writing: offset and value of the last 4-byte write, and where the
  // checksum of the last record goes with the difference to add
  sqlite3_int64 m_pgnoOff = 0;
  std::uint32_t m_pgno = 0;
  sqlite3_int64 m_cksumOff = 0;
  std::uint32_t m_cksumDelta = 0;
  bool m_cksumPending = false;
  // the same for reading records back
  sqlite3_int64 m_readCksumOff = 0;
  std::uint32_t m_readDelta = 0;
  bool m_readPending = false;
  bool m_mayBeHot;  // existed with content when opened, not written since
  bool m_keyChecked = false;
};

}  // namespace crypto::codec
