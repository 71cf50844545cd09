// The codec state of one keyed database file: the file salt, one page
// buffer, the read key, the write key and the last codec error. It lives on
// the shim's handle of the main database file, so connections that share a
// page cache share it, and it ends when that file is closed.
//
// Threads: the engine is built multi-threaded (THREADSAFE=2), so a
// connection is used by one thread at a time, and pages of a file that
// connections share through the shared cache pass the shim under the shared
// b-tree's mutex. A context is therefore used by one thread at a time
// without a lock of its own. Its keys change only in the key and re-key
// calls; a re-key (which changes WriteKey, then ReadKey) assumes that no
// other connection uses the same shared file meanwhile (the window closes
// its connection before it re-keys the file on another one).
//
// Invariant: outside a re-key, ReadKey and WriteKey hold the same key. While
// a re-key runs, WriteKey holds the new key; pages written under it before
// the commit are remembered, so that a page read back from the file within
// the same re-key is decrypted with the key that wrote it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crypto/Cipher.h"
#include "crypto/CipherClass.h"

namespace crypto::codec {

inline constexpr int kCodecErrorAlgorithm = 1602;
inline constexpr int kCodecErrorPassword = 1603;
inline constexpr int kCodecErrorNotEncrypted = 1604;

struct KeySlot {
  KeySlot() = default;
  ~KeySlot();
  KeySlot(const KeySlot&) = delete;
  KeySlot& operator=(const KeySlot&) = delete;

  bool NeedsInit = false;
  crypto::CipherClass CipherClass = crypto::CipherClass::AES;
  std::unique_ptr<crypto::Cipher> Cipher;
  int KeyBytes = 0;  // AES key length in bytes; 0: no key, pages pass unchanged
  int KeyLength = 0;
  int Reserve = 0;
  std::vector<std::uint8_t> KeyMaterial;  // wiped when replaced or released

  bool HasKey() const noexcept { return KeyBytes != 0; }
};

// Sets the slot's key material (n bytes at key, prefix included); n == 0
// empties the slot. The cipher is keyed again lazily by PrepareSlot.
void SetSlotKey(KeySlot& slot, const void* key, int n);

// Direction of a transform.
enum class Direction { Decrypt, Encrypt };

class CodecContext {
public:
  explicit CodecContext(int pageSize);
  ~CodecContext();
  CodecContext(const CodecContext&) = delete;
  CodecContext& operator=(const CodecContext&) = delete;

  int PageSize;
  const int SaltLength = 16;
  std::uint8_t Salt[16] = {};
  // Salt holds the plain file magic read from the file, not a salt yet.
  bool SaltUnsettled = false;
  std::vector<std::uint8_t> Buffer;  // BufferSize == Buffer.size()
  KeySlot ReadKey;
  KeySlot WriteKey;
  std::string ErrorText;  // "Cipher: " + message, or empty
  int ErrorCode = 0;

  // Images written under WriteKey while a re-key runs: into the database
  // file (indexed by page) and into the WAL (indexed by frame). They are
  // kept apart because a WAL frame of a transaction that rolls back is never
  // read again, while the page's older image, in the file or in an earlier
  // frame, is read with the key that wrote it.
  bool Rekeying = false;
  std::vector<bool> WrittenUnderWriteKey;
  std::vector<bool> WalFramesUnderWriteKey;

  // The last page image the engine read back from a journal or the WAL:
  // when it writes that same page content to the database file next (a
  // rollback, a hot-journal playback or a checkpoint), the stored image
  // goes back unchanged instead of being encrypted anew.
  struct Moved {
    bool valid = false;
    std::uint32_t pgno = 0;
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> stored;
  } LastMoved;

  // The engine's operations on a page image: 3, a page was read (decrypted
  // in place with the key that wrote it, and returned); 6, a page is about
  // to be written to the database or the WAL (encrypted with WriteKey into
  // Buffer, which is returned and stays valid until the next call). Other
  // operations return data unchanged. Null on failure, with the codec error
  // set; a page returned clears the error.
  enum PageOp { kPageRead = 3, kPageWrite = 6 };
  std::uint8_t* PageHook(std::uint8_t* data, std::uint32_t pgno, int op);
  // Decrypts with the given slot (used for journal records and key checks).
  bool DecryptPageWith(KeySlot& slot, std::uint8_t* data, std::uint32_t pgno);
  // Encrypts page pgno from data with the given slot into out (PageSize
  // bytes).
  bool EncryptPageWith(KeySlot& slot, const std::uint8_t* data, std::uint32_t pgno,
                       std::uint8_t* out);

  // Records the page size reported by the engine; grows the buffers.
  void SetPageSize(int pageSize);

  // Stores "Cipher: " + message with code; an empty message clears the error.
  void SetCodecError(const std::string& message, int code);
  void ClearError() { SetCodecError({}, 0); }

  // Notes that page pgno of the database file now holds an image written
  // under WriteKey (or, when underWriteKey is false, one that the old key
  // reads); MarkWalFrame the same for WAL frame `frame` (0 the first).
  void MarkWritten(std::uint32_t pgno, bool underWriteKey);
  void MarkWalFrame(std::uint32_t frame, bool underWriteKey);
  // Forgets both kinds of marks (a re-key begins, is adopted or ends).
  void ForgetWritten();
  // Decrypts page pgno read from WAL frame `frame` in place with the key
  // that wrote the frame, as PageHook does for a page read from the file.
  std::uint8_t* ReadWalFrame(std::uint8_t* data, std::uint32_t pgno, std::uint32_t frame);

  // Remembers page pgno read back from a journal or the WAL: its plain
  // image as handed to the engine and its stored image (n bytes each).
  void RememberMoved(std::uint32_t pgno, const std::uint8_t* plain, const std::uint8_t* stored, int n);

private:
  void PrepareSlots();
  void PrepareSlot(KeySlot& slot);
  bool TransformArea(KeySlot& slot, Direction dir, std::uint32_t pgno, std::uint8_t* out,
                     const std::uint8_t* in, int len, const std::uint8_t* rawPage);
};

}  // namespace crypto::codec
