/*
 * Runs every byte of a transient file through its own cipher, and on writes it works on a scratch
 * copy so the engine's buffer stays plain.
 */
#include "crypto/codec/TransientFile.h"

#include <algorithm>
#include <cstring>

namespace crypto::codec {

int TransientFile::Read(void* buf, int amt, sqlite3_int64 off) {
  int rc = RawRead(buf, amt, off);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  const sqlite3_int64 size = RawSize();
  // Only bytes present on disk are decrypted, so a short read's zero fill stays zero; example:
  // size 100, off 64 and amt 64 give n 36.
  const sqlite3_int64 n = size > off ? std::min<sqlite3_int64>(amt, size - off) : 0;
  m_cipher.Apply(static_cast<std::uint8_t*>(buf), n, off);
  return rc;
}

int TransientFile::Write(const void* buf, int amt, sqlite3_int64 off) {
  std::uint8_t* tmp = Scratch(static_cast<std::size_t>(amt));
  std::memcpy(tmp, buf, static_cast<std::size_t>(amt));
  m_cipher.Apply(tmp, amt, off);
  return RawWrite(tmp, amt, off);
}

}  // namespace crypto::codec
