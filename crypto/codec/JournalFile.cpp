#include "crypto/codec/JournalFile.h"

#include <cstring>

#include "crypto/codec/CodecContext.h"
#include "crypto/codec/MainDbFile.h"

namespace crypto::codec {
namespace {

// The engine's journal checksum over an image, less its random start value.
std::uint32_t journalSum(const std::uint8_t* data, int pageSize) {
  std::uint32_t s = 0;
  for (int i = pageSize - 200; i > 0; i -= 200) s += data[i];
  return s;
}

}  // namespace

JournalFile::JournalFile(sqlite3_file* real, MainDbFile* main)
    : ShimFile(FileKind::MainJournal, real), m_main(main), m_mayBeHot(RawSize() > 0) {}

CodecContext* JournalFile::OwnerContext() const { return m_main ? m_main->Context() : nullptr; }

// Page 1 as it stood before the interrupted transaction: its journal
// record, else the database's page 1.
bool JournalFile::Page1BeforeTransaction(CodecContext* ctx, std::uint8_t* page) {
  const int ps = ctx->PageSize;
  static const std::uint8_t kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::uint8_t hdr[28];
  const sqlite3_int64 size = RawSize();
  if (RawRead(hdr, 28, 0) == SQLITE_OK && std::memcmp(hdr, kMagic, 8) == 0 &&
      Get4(hdr + 24) == static_cast<std::uint32_t>(ps)) {
    for (sqlite3_int64 off = Get4(hdr + 20); off > 0 && off + 8 + ps <= size; off += ps + 8) {
      std::uint8_t pg[4];
      if (RawRead(pg, 4, off) != SQLITE_OK) break;
      if (Get4(pg) == 1) return RawRead(page, ps, off + 4) == SQLITE_OK;
    }
  }
  return m_main->RawRead(page, ps, 0) == SQLITE_OK;
}

// Before a journal left by another run is played back, the opener's key
// must read the database: otherwise a wrong password would roll the file
// back through a wrong decryption (undetectable in the counter and block
// modes) or truncate it. The check decrypts page 1 as it stood before the
// interrupted transaction and, where the mode cannot verify, tests that the
// b-tree header and the writer's version number are plausible. It runs at
// the first read of such a journal, before the engine has changed anything.
bool JournalFile::OpenerKeyReadsDatabase(CodecContext* ctx) {
  if (!ctx->ReadKey.HasKey()) return true;
  std::uint8_t* page = Scratch(static_cast<std::size_t>(ctx->PageSize));
  if (!Page1BeforeTransaction(ctx, page)) return true;  // no page 1: nothing to protect
  if (!ctx->DecryptPageWith(ctx->ReadKey, page, 1)) return false;
  const std::uint32_t version = Get4(page + 96);
  const bool plausible =
      version >= 3000000 && version <= 3999999 && (page[100] == 0x0D || page[100] == 0x05);
  if (!plausible)
    ctx->SetCodecError("Invalid password is specified or DB is corrupted", kCodecErrorPassword);
  return plausible;
}

int JournalFile::Read(void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = OwnerContext();
  if (ctx && m_mayBeHot && !m_keyChecked) {
    m_keyChecked = true;
    if (!OpenerKeyReadsDatabase(ctx)) return SQLITE_IOERR_DATA;
  }
  int rc = RawRead(buf, amt, off);
  if (rc != SQLITE_OK || !ctx) return rc;
  auto* data = static_cast<std::uint8_t*>(buf);
  if (amt == 4 && m_readPending && off == m_readCksumOff) {
    Put4(data, Get4(data) + m_readDelta);
    m_readPending = false;
    return rc;
  }
  if (amt != ctx->PageSize || off % 512 == 0 || off < 4) return rc;
  std::uint8_t pg[4];
  rc = RawRead(pg, 4, off - 4);
  if (rc != SQLITE_OK) return rc;
  const std::uint32_t pgno = Get4(pg);
  std::uint8_t* stored = Scratch(static_cast<std::size_t>(amt));
  std::memcpy(stored, data, static_cast<std::size_t>(amt));
  std::uint32_t delta = 0;
  if (ctx->DecryptPageWith(ctx->ReadKey, data, pgno)) {
    delta = journalSum(data, amt) - journalSum(stored, amt);
  } else {
    // Not readable with this key: the engine gets the image as stored, with
    // its own checksum, and moves it back unchanged.
    std::memcpy(data, stored, static_cast<std::size_t>(amt));
  }
  m_readCksumOff = off + amt;
  m_readDelta = delta;
  m_readPending = true;
  ctx->RememberMoved(pgno, data, stored, amt);
  return SQLITE_OK;
}

int JournalFile::Write(const void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = OwnerContext();
  m_mayBeHot = false;
  if (!ctx) return RawWrite(buf, amt, off);
  const auto* data = static_cast<const std::uint8_t*>(buf);
  if (amt == 4) {
    if (m_cksumPending && off == m_cksumOff) {
      std::uint8_t v[4];
      Put4(v, Get4(data) + m_cksumDelta);
      m_cksumPending = false;
      return RawWrite(v, 4, off);
    }
    m_pgnoOff = off;
    m_pgno = Get4(data);
    return RawWrite(buf, amt, off);
  }
  if (amt != ctx->PageSize || off % 512 == 0 || m_pgnoOff + 4 != off) return RawWrite(buf, amt, off);

  // A journal record: the page as stored in the database file.
  ctx->LastMoved.valid = false;
  const std::uint32_t pgno = m_pgno;
  std::uint8_t* stored = Scratch(static_cast<std::size_t>(amt));
  int rc = m_main->RawRead(stored, amt, static_cast<sqlite3_int64>(pgno - 1) * amt);
  if (rc != SQLITE_OK) {
    // Not in the file as a whole page: store it as the current key writes
    // it for reading back (the read key of the file).
    if (!ctx->EncryptPageWith(ctx->ReadKey, data, pgno, stored)) return SQLITE_IOERR_WRITE;
  }
  m_cksumDelta = journalSum(stored, amt) - journalSum(data, amt);
  m_cksumOff = off + amt;
  m_cksumPending = true;
  return RawWrite(stored, amt, off);
}

}  // namespace crypto::codec
