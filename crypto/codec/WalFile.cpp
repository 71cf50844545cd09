/*
 * Decrypts and encrypts the page part of WAL frames through the main database file's codec
 * context, then recomputes each written frame's checksum over the stored bytes. Page reads
 * remember the stored image for the checkpoint write that MainDbFile::Write matches.
 */
#include "crypto/codec/WalFile.h"

#include <cstring>

#include "crypto/codec/CodecContext.h"
#include "crypto/codec/MainDbFile.h"

namespace crypto::codec {
namespace {

bool isWalPage(const CodecContext* ctx, int amt, sqlite3_int64 off) {
  const sqlite3_int64 frame = ctx->PageSize + 24;
  // Pages sit at 56 + k*(P+24); with P 4096, frame 2's page is at 8296.
  return amt == ctx->PageSize && off >= 56 && (off - 56) % frame == 0;
}

// The index of the frame whose page is at off (an isWalPage offset).
std::uint32_t frameAt(const CodecContext* ctx, sqlite3_int64 off) {
  return static_cast<std::uint32_t>((off - 56) / (ctx->PageSize + 24));
}

}  // namespace

// This is null, and so the I/O stays raw, when the main file is not the shim's or holds no
// context.
CodecContext* WalFile::OwnerContext() const { return m_main ? m_main->Context() : nullptr; }

// Recomputes the checksum of the frame at frameOff over its first 8 header
// bytes (frame, as on disk) and its stored page, chained from the previous
// frame (or the WAL header).
int WalFile::FixFrameChecksum(sqlite3_int64 frameOff, const std::uint8_t* frame, const std::uint8_t* page,
                              int ps) {
  std::uint8_t magic[4], prev[8];
  int rc = RawRead(magic, 4, 0);
  // The first frame chains from the WAL header's checksum at bytes 24-31, and any later frame from
  // the previous frame's checksum, 16 bytes into that frame's header.
  if (rc == SQLITE_OK) rc = RawRead(prev, 8, frameOff == 32 ? 24 : frameOff - (ps + 24) + 16);
  if (rc != SQLITE_OK) return rc;
  // The low bit of the WAL magic selects big-endian checksum words.
  const bool bigEndian = (Get4(magic) & 1) != 0;
  std::uint32_t s1 = Get4(prev), s2 = Get4(prev + 4);
  auto word = [&](const std::uint8_t* w) {
    return bigEndian ? Get4(w)
                     : (std::uint32_t(w[0]) | (std::uint32_t(w[1]) << 8) | (std::uint32_t(w[2]) << 16) |
                        (std::uint32_t(w[3]) << 24));
  };
  auto sum = [&](const std::uint8_t* d, int n) {
    for (int i = 0; i < n; i += 8) {
      s1 += word(d + i) + s2;
      s2 += word(d + i + 4) + s1;
    }
  };
  sum(frame, 8);
  sum(page, ps);
  std::uint8_t out[8];
  Put4(out, s1);
  Put4(out + 4, s2);
  return RawWrite(out, 8, frameOff + 16);
}

int WalFile::Read(void* buf, int amt, sqlite3_int64 off) {
  int rc = RawRead(buf, amt, off);
  CodecContext* ctx = OwnerContext();
  if (rc != SQLITE_OK || !ctx || !isWalPage(ctx, amt, off)) return rc;
  std::uint8_t pg[4];
  // The page number is the first word of the frame header, 24 bytes before the page.
  rc = RawRead(pg, 4, off - 24);
  if (rc != SQLITE_OK) return rc;
  const std::uint32_t pgno = Get4(pg);
  auto* data = static_cast<std::uint8_t*>(buf);
  std::uint8_t* stored = Scratch(static_cast<std::size_t>(amt));
  std::memcpy(stored, data, static_cast<std::size_t>(amt));
  if (!ctx->ReadWalFrame(data, pgno, frameAt(ctx, off))) return SQLITE_IOERR_DATA;
  ctx->RememberMoved(pgno, data, stored, amt);  // a checkpoint writes it next
  return SQLITE_OK;
}

int WalFile::Write(const void* buf, int amt, sqlite3_int64 off) {
  CodecContext* ctx = OwnerContext();
  if (!ctx || !isWalPage(ctx, amt, off)) return RawWrite(buf, amt, off);
  std::uint8_t frame[8];  // page number and commit size
  // The frame header must already be on disk, because its page number picks the page's encryption
  // and its first 8 bytes feed the checksum.
  int rc = RawRead(frame, 8, off - 24);
  if (rc != SQLITE_OK) return rc;
  const std::uint32_t pgno = Get4(frame);
  const std::uint8_t* enc =
      ctx->PageHook(static_cast<std::uint8_t*>(const_cast<void*>(buf)), pgno, CodecContext::kPageWrite);
  if (!enc) return SQLITE_IOERR_WRITE;
  ctx->MarkWalFrame(frameAt(ctx, off), ctx->WriteKey.HasKey());
  rc = RawWrite(enc, amt, off);
  // The header's checksum was computed over the page the engine handed in, not over the stored
  // bytes, so it is rewritten.
  if (rc == SQLITE_OK) rc = FixFrameChecksum(off - 24, frame, enc, amt);
  return rc;
}

}  // namespace crypto::codec
