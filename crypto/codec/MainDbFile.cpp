/*
 * Encrypts and decrypts whole main-database pages as they pass to and from the file below, through
 * the codec context the file owns. Pages are numbered from 1, and the page size is learned from
 * the page-sized I/O itself. A write that puts back the page the WAL read last remembered reuses
 * that page's stored bytes.
 */
#include "crypto/codec/MainDbFile.h"

#include <cstring>

namespace crypto::codec {
namespace {

// A whole page of the main database: the engine reads and writes nothing
// else of this size and alignment there.
bool isPage(int amt, sqlite3_int64 off) {
  // Example: 4096 bytes at offset 8192 pass as page 3, while the 100-byte header read fails the
  // power-of-two test and stays raw.
  return amt >= 512 && amt <= 65536 && (amt & (amt - 1)) == 0 && off % amt == 0;
}

bool pragmaIs(const char* name, const char* want) { return name && sqlite3_stricmp(name, want) == 0; }

}  // namespace

int MainDbFile::Read(void* buf, int amt, sqlite3_int64 off) {
  int rc = RawRead(buf, amt, off);
  CodecContext* ctx = m_ctx.get();
  if (rc != SQLITE_OK || !ctx || !isPage(amt, off)) return rc;
  if (amt != ctx->PageSize) ctx->SetPageSize(amt);
  const auto pgno = static_cast<std::uint32_t>(off / amt + 1);
  return ctx->PageHook(static_cast<std::uint8_t*>(buf), pgno, CodecContext::kPageRead) ? SQLITE_OK
                                                                                      : SQLITE_IOERR_DATA;
}

int MainDbFile::Write(const void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = m_ctx.get();
  if (!ctx || !isPage(amt, off)) return RawWrite(buf, amt, off);
  if (amt != ctx->PageSize) ctx->SetPageSize(amt);
  const auto pgno = static_cast<std::uint32_t>(off / amt + 1);
  auto& moved = ctx->LastMoved;
  // This matches only the page the WAL read last remembered, with the same number and the same
  // plain bytes, and it is used once; the flag is false here, where the encrypting path passes
  // whether a write key exists.
  if (moved.valid && moved.pgno == pgno && moved.plain.size() == static_cast<std::size_t>(amt) &&
      std::memcmp(moved.plain.data(), buf, static_cast<std::size_t>(amt)) == 0) {
    // A page the engine moves back from a journal or the WAL: as stored.
    moved.valid = false;
    ctx->MarkWritten(pgno, false);
    return RawWrite(moved.stored.data(), amt, off);
  }
  const std::uint8_t* enc =
      ctx->PageHook(static_cast<std::uint8_t*>(const_cast<void*>(buf)), pgno, CodecContext::kPageWrite);
  if (!enc) return SQLITE_IOERR_WRITE;
  ctx->MarkWritten(pgno, ctx->WriteKey.HasKey());
  return RawWrite(enc, amt, off);
}

bool MainDbFile::SwallowsPragma(char** a) {
  for (const char* k : {"key", "rekey", "hexkey", "hexrekey", "textkey", "textrekey"})
    if (pragmaIs(a[1], k)) return true;
  // Only a page_size that has a value is swallowed, and only when a read key exists and the file
  // has bytes, so a bare page_size query passes.
  return pragmaIs(a[1], "page_size") && a[2] && m_ctx && m_ctx->ReadKey.HasKey() && RawSize() > 0;
}

}  // namespace crypto::codec
