/*
 * Encrypts and decrypts page images for one database file, using a read key and a write key held
 * in KeySlot objects whose ciphers are keyed only when first needed. PageHook handles the engine's
 * page reads and writes. A read picks the slot from the re-key marks and goes through
 * DecryptPageWith; a write goes through EncryptPageWith with WriteKey. Both key any pending slots
 * and pass the page through TransformArea, skipping the first 96 bytes of page 1. They also
 * rebuild page 1's header: the salt replaces the magic on disk, and the magic comes back on
 * reading.
 */
#include "crypto/codec/CodecContext.h"

#include <cstring>

#include "crypto/CipherReg.h"
#include "crypto/SecureWipe.h"

namespace crypto::codec {
namespace {

constexpr char kHeaderMagic[16] = "SQLite format 3";  // with its zero byte

void wipe(std::vector<std::uint8_t>& v) {
  if (!v.empty()) SecureWipe(v.data(), v.size());
  v.clear();
}

// The marks grow only to set a mark, since a cleared mark beyond the end is already implied.
// Growth adds 1024 spare entries, so marking page 5000 on an empty vector sizes it to 6024.
void mark(std::vector<bool>& marks, std::uint32_t at, bool underWriteKey) {
  if (at >= marks.size()) {
    if (!underWriteKey) return;
    marks.resize(at + 1024u, false);
  }
  marks[at] = underWriteKey;
}

bool marked(const std::vector<bool>& marks, std::uint32_t at) { return at < marks.size() && marks[at]; }

}  // namespace

KeySlot::~KeySlot() { wipe(KeyMaterial); }

void SetSlotKey(KeySlot& slot, const void* key, int n) {
  // A length of zero or less leaves KeyBytes at 0, so HasKey is false and pages pass through
  // unchanged.
  slot.KeyLength = n > 0 ? n : 0;
  slot.KeyBytes = 0;
  slot.Reserve = 0;
  wipe(slot.KeyMaterial);
  if (n > 0) {
    const auto* k = static_cast<const std::uint8_t*>(key);
    slot.KeyMaterial.assign(k, k + n);
    // The cipher is chosen from the key bytes themselves, falling back to the default cipher when
    // none matches. The reserve follows the chosen cipher class.
    const CipherReg* reg = FindCipher(key, static_cast<std::size_t>(n));
    if (!reg) reg = &DefaultCipher();
    slot.CipherClass = reg->FClass;
    slot.KeyBytes = reg->FKeyLen;
    slot.Reserve = ReserveLength(reg->FClass);
  }
  // An existing cipher object is kept only while its class still matches, so PrepareSlot re-keys
  // it instead of creating a new one.
  if (slot.Cipher && slot.Cipher->ClassOf() != slot.CipherClass) slot.Cipher.reset();
  slot.NeedsInit = true;
}

CodecContext::CodecContext(int pageSize) : PageSize(pageSize) {
  Buffer.resize(static_cast<std::size_t>(pageSize));
}

CodecContext::~CodecContext() {
  wipe(Buffer);
  wipe(LastMoved.plain);
  std::memset(Salt, 0, sizeof Salt);
}

void CodecContext::SetPageSize(int pageSize) {
  PageSize = pageSize;
  // Buffer only grows, so a smaller page size keeps the larger buffer.
  if (static_cast<std::size_t>(pageSize) > Buffer.size())
    Buffer.resize(static_cast<std::size_t>(pageSize));
}

void CodecContext::SetCodecError(const std::string& message, int code) {
  if (message.empty()) {
    ErrorText.clear();
    ErrorCode = 0;
    return;
  }
  ErrorText = "Cipher: " + message;
  ErrorCode = code;
}

void CodecContext::PrepareSlot(KeySlot& slot) {
  // NeedsInit is cleared even for an empty slot, which then has no cipher.
  slot.NeedsInit = false;
  if (slot.KeyMaterial.empty()) return;
  if (!slot.Cipher) slot.Cipher = CreateCipher(slot.CipherClass);
  // The cipher is keyed with the current 16 bytes of Salt, so whenever Salt changes both slots
  // must be keyed again.
  slot.Cipher->Initialize(slot.KeyMaterial.data(), slot.KeyMaterial.size(), Salt, 16,
                          slot.KeyBytes * 8);
}

void CodecContext::PrepareSlots() {
  if (ReadKey.NeedsInit) PrepareSlot(ReadKey);
  if (WriteKey.NeedsInit) PrepareSlot(WriteKey);
}

void CodecContext::MarkWritten(std::uint32_t pgno, bool underWriteKey) {
  if (Rekeying) mark(WrittenUnderWriteKey, pgno, underWriteKey);
}

void CodecContext::MarkWalFrame(std::uint32_t frame, bool underWriteKey) {
  if (Rekeying) mark(WalFramesUnderWriteKey, frame, underWriteKey);
}

void CodecContext::ForgetWritten() {
  WrittenUnderWriteKey.clear();
  WalFramesUnderWriteKey.clear();
}

std::uint8_t* CodecContext::ReadWalFrame(std::uint8_t* data, std::uint32_t pgno, std::uint32_t frame) {
  const bool newKey = Rekeying && marked(WalFramesUnderWriteKey, frame);
  return DecryptPageWith(newKey ? WriteKey : ReadKey, data, pgno) ? data : nullptr;
}

void CodecContext::RememberMoved(std::uint32_t pgno, const std::uint8_t* plain, const std::uint8_t* stored,
                                 int n) {
  LastMoved.plain.assign(plain, plain + n);
  LastMoved.stored.assign(stored, stored + n);
  LastMoved.pgno = pgno;
  LastMoved.valid = true;
}

// Transforms the encrypted area of a page. rawPage is the page as read from
// the file (decryption only), for telling a plain file from a wrong key.
bool CodecContext::TransformArea(KeySlot& slot, Direction dir, std::uint32_t pgno,
                                 std::uint8_t* out, const std::uint8_t* in, int len,
                                 const std::uint8_t* rawPage) {
  if (!slot.HasKey()) {
    std::memcpy(out, in, static_cast<std::size_t>(len));
    return true;
  }
  if (!slot.Cipher) {
    SetCodecError("Algorythm is not assigned", kCodecErrorAlgorithm);
    return false;
  }
  // The cipher takes whole 16-byte blocks as a count. Page 1 of a 4096-byte page size has 4000
  // bytes to transform, which is 250 blocks.
  if (len % 16 != 0) {
    SetCodecError("Invalid block size", kCodecErrorAlgorithm);
    return false;
  }
  const bool encrypt = dir == Direction::Encrypt;
  const int r = slot.Cipher->Process(in, out, static_cast<std::size_t>(len / 16), pgno, encrypt);
  // If page 1 as read from the file still starts with the plain header, the file was never
  // encrypted. A failure is then reported as that instead of as a wrong password.
  const bool plainFile = !encrypt && pgno == 1 && rawPage &&
                         std::memcmp(rawPage, kHeaderMagic, sizeof kHeaderMagic) == 0;
  switch (r) {
    case Cipher::TagMismatch:
      if (plainFile) SetCodecError("DB is not encrypted", kCodecErrorNotEncrypted);
      else SetCodecError("Invalid password is specified or DB is corrupted", kCodecErrorPassword);
      return false;
    case Cipher::NotKeyed:
      SetCodecError("Failed to initialize algorythm", kCodecErrorAlgorithm);
      return false;
    // Unverified means the mode cannot check the result, so only the plain-header test can reject
    // the page.
    case Cipher::Unverified:
      if (plainFile) {
        SetCodecError("DB is not encrypted", kCodecErrorNotEncrypted);
        return false;
      }
      return true;
    default:
      return true;
  }
}

bool CodecContext::DecryptPageWith(KeySlot& slot, std::uint8_t* data, std::uint32_t pgno) {
  // The first page 1 whose start is not the plain header holds the file's salt. Taking it marks
  // both slots for re-keying.
  if (pgno == 1 && SaltUnsettled && std::memcmp(data, kHeaderMagic, sizeof kHeaderMagic) != 0) {
    std::memcpy(Salt, data, 16);
    SaltUnsettled = false;
    ReadKey.NeedsInit = WriteKey.NeedsInit = true;
  }
  PrepareSlots();
  if (slot.NeedsInit) PrepareSlot(slot);
  // The first 96 bytes of page 1 are not transformed.
  const int off = pgno == 1 ? 96 : 0;
  std::uint8_t* buf = Buffer.data();
  if (!TransformArea(slot, Direction::Decrypt, pgno, buf + off, data + off, PageSize - off, data))
    return false;
  // The decrypted page 1 gets the plain magic back in place of the salt, and bytes 16 to 95 are
  // copied unchanged.
  if (pgno == 1) {
    std::memcpy(buf, kHeaderMagic, 16);
    std::memcpy(buf + 16, data + 16, 80);
  }
  std::memcpy(data, buf, static_cast<std::size_t>(PageSize));
  ClearError();
  return true;
}

std::uint8_t* CodecContext::PageHook(std::uint8_t* data, std::uint32_t pgno, int op) {
  if (op == kPageRead) {
    const bool newKey = Rekeying && marked(WrittenUnderWriteKey, pgno);
    return DecryptPageWith(newKey ? WriteKey : ReadKey, data, pgno) ? data : nullptr;
  }
  // The encrypted image goes into Buffer, which the engine then writes, so the caller's page stays
  // plain.
  if (op == kPageWrite) return EncryptPageWith(WriteKey, data, pgno, Buffer.data()) ? Buffer.data() : nullptr;
  return data;
}

bool CodecContext::EncryptPageWith(KeySlot& slot, const std::uint8_t* data, std::uint32_t pgno,
                                   std::uint8_t* out) {
  PrepareSlots();
  if (slot.NeedsInit) PrepareSlot(slot);
  const int off = pgno == 1 ? 96 : 0;
  if (!TransformArea(slot, Direction::Encrypt, pgno, out + off, data + off, PageSize - off,
                     nullptr))
    return false;
  if (pgno == 1) {
    // A keyed page 1 stores the salt in place of the magic; a keyless one keeps its first 96 bytes
    // as given.
    if (slot.HasKey()) {
      std::memcpy(out, Salt, 16);
      std::memcpy(out + 16, data + 16, 80);
    } else {
      std::memcpy(out, data, 96);
    }
  }
  ClearError();
  return true;
}


}  // namespace crypto::codec
