// One file open under the codec's shim, and what every kind of file shares.
// The engine allocates each handle's memory (the VFS's szOsFile bytes); the
// shim lays out in it the engine's sqlite3_file header, the file object of
// the file's kind (constructed in place when the file opens and destroyed
// when it closes, so it owns its state like any C++ object) and, last, the
// handle of the VFS under the shim.
//
// A file object is used by one thread at a time: the engine's pager does
// all I/O of a file, and a pager is used under its connection's (or, with
// a shared cache, its b-tree's) mutex. A journal or WAL refers to its main
// database's file object, which the engine keeps open longer than them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sqlite3.h>

namespace crypto::codec {

// Big-endian 4-byte values, as the engine stores them in journals and WALs.
inline std::uint32_t Get4(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline void Put4(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

enum class FileKind { MainDb, MainJournal, Wal, Transient, Other };

// The kind of file the engine opens with these flags.
FileKind KindOfOpen(int flags);

// A file of any kind the shim leaves as it is (Other); the base of the
// kinds it transforms. Read and Write return the engine's result codes and
// may throw (std::bad_alloc); the io methods turn that into I/O errors.
class ShimFile {
public:
  ShimFile(FileKind kind, sqlite3_file* real) : m_kind(kind), m_real(real) {}
  virtual ~ShimFile() = default;
  ShimFile(const ShimFile&) = delete;
  ShimFile& operator=(const ShimFile&) = delete;

  FileKind Kind() const noexcept { return m_kind; }
  // The file of the VFS under the shim.
  sqlite3_file* Real() const noexcept { return m_real; }

  virtual int Read(void* buf, int amt, sqlite3_int64 off) { return RawRead(buf, amt, off); }
  virtual int Write(const void* buf, int amt, sqlite3_int64 off) { return RawWrite(buf, amt, off); }

  // The bytes as stored, untransformed.
  int RawRead(void* buf, int amt, sqlite3_int64 off) { return m_real->pMethods->xRead(m_real, buf, amt, off); }
  int RawWrite(const void* buf, int amt, sqlite3_int64 off) {
    return m_real->pMethods->xWrite(m_real, buf, amt, off);
  }
  sqlite3_int64 RawSize() {
    sqlite3_int64 size = 0;
    m_real->pMethods->xFileSize(m_real, &size);
    return size;
  }

protected:
  // A work area of at least n bytes, kept for the file's life.
  std::uint8_t* Scratch(std::size_t n) {
    if (m_scratch.size() < n) m_scratch.resize(n);
    return m_scratch.data();
  }

private:
  FileKind m_kind;
  sqlite3_file* m_real;
  std::vector<std::uint8_t> m_scratch;
};

}  // namespace crypto::codec
