// The C functions of codec_bridge.h over the C++ codec.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include <sqlite3.h>

#include "crypto/CipherReg.h"
#include "crypto/RandomSource.h"
#include "crypto/codec/CodecContext.h"
#include "crypto/codec/CodecVfs.h"
#include "crypto/codec/codec_bridge.h"

using crypto::codec::CodecContext;

namespace {

// CodecLock: the process-wide lock under which keys are attached
// (CodecAttach, and the attach step of a re-key of a plain file) and the
// engine unit keeps its record of failed ATTACHes. Connections that share a
// file through the shared cache share its context; the lock makes a second
// key call see the first one's context and compare keys rather than install
// a context of its own. Page I/O never takes it: see CodecContext.h.
std::mutex CodecLock;

CodecContext* ctxOf(void* p) { return static_cast<CodecContext*>(p); }

void putError(char* zErr, int nErr, const char* msg) {
  if (zErr && nErr > 0) std::snprintf(zErr, static_cast<std::size_t>(nErr), "%s", msg);
}

}  // namespace

extern "C" {

int mbc_extra_init(const char*) {
  crypto::SetRandomSource(sqlite3_randomness);
  return crypto::codec::RegisterCodecVfs();
}

void mbc_lock(void) { CodecLock.lock(); }
void mbc_unlock(void) { CodecLock.unlock(); }

int mbc_is_codec_file(sqlite3_file* f) { return crypto::codec::IsCodecMainFile(f) ? 1 : 0; }

void* mbc_context(sqlite3_file* f) { return crypto::codec::ContextOf(f); }

int mbc_stored_is_plain(sqlite3_file* f) {
  unsigned char head[16];
  return crypto::codec::ReadStored(f, head, 16, 0) == SQLITE_OK &&
         std::memcmp(head, "SQLite format 3", 16) == 0;
}

void* mbc_attach(sqlite3_file* f, int pageSize, const void* key, int n, int freshSalt,
                 char* zErr, int nErr) {
  try {
    auto ctx = std::make_unique<CodecContext>(pageSize);
    int rc = freshSalt ? SQLITE_ERROR : crypto::codec::ReadStored(f, ctx->Salt, 16, 0);
    if (rc != SQLITE_OK) sqlite3_randomness(16, ctx->Salt);
    // The file still begins with the plain magic: either it is plain, or it
    // was keyed in WAL mode and its salted page 1 so far lives in the WAL.
    // The salt is then taken from the first page 1 read that carries one.
    ctx->SaltUnsettled = rc == SQLITE_OK && std::memcmp(ctx->Salt, "SQLite format 3", 16) == 0;
    crypto::codec::SetSlotKey(ctx->ReadKey, key, n);
    crypto::codec::SetSlotKey(ctx->WriteKey, key, n);
    CodecContext* installed = ctx.get();
    crypto::codec::SetContext(f, std::move(ctx));
    return installed;
  } catch (const std::exception& e) {
    putError(zErr, nErr, e.what());
  } catch (...) {
    putError(zErr, nErr, "unknown error");
  }
  return nullptr;
}

void mbc_set_page_size(void* ctx, int pageSize) { ctxOf(ctx)->SetPageSize(pageSize); }

const void* mbc_read_key(void* ctx, int* pn) {
  const auto& slot = ctxOf(ctx)->ReadKey;
  *pn = slot.HasKey() ? slot.KeyLength : 0;
  return slot.HasKey() ? slot.KeyMaterial.data() : nullptr;
}

int mbc_compare_read_key(void* ctx, const void* key, int n) {
  const auto& slot = ctxOf(ctx)->ReadKey;
  if (!slot.HasKey()) return -1;
  return n == slot.KeyLength && std::memcmp(slot.KeyMaterial.data(), key, static_cast<std::size_t>(n)) == 0;
}

void mbc_set_error(void* ctx, int code, const char* msg) {
  try {
    ctxOf(ctx)->SetCodecError(msg ? msg : "", code);
  } catch (...) {
  }
}

const char* mbc_error(void* ctx, int* pCode) {
  CodecContext* c = ctxOf(ctx);
  if (!c || c->ErrorText.empty()) return nullptr;
  if (pCode) *pCode = c->ErrorCode;
  return c->ErrorText.c_str();
}

int mbc_reserve(void* ctx, int write) {
  CodecContext* c = ctxOf(ctx);
  return write ? c->WriteKey.Reserve : c->ReadKey.Reserve;
}

const char* mbc_cipher_name(void* ctx) {
  CodecContext* c = ctxOf(ctx);
  if (!c || !c->WriteKey.HasKey()) return nullptr;
  return crypto::CipherName(c->WriteKey.CipherClass, c->WriteKey.KeyBytes);
}

int mbc_rekey_begin(void* ctx, const void* key, int n, char* zErr, int nErr) {
  try {
    CodecContext* c = ctxOf(ctx);
    crypto::codec::SetSlotKey(c->WriteKey, key, n);
    c->Rekeying = true;
    c->ForgetWritten();
    c->LastMoved.valid = false;
    return 0;
  } catch (const std::exception& e) {
    putError(zErr, nErr, e.what());
  } catch (...) {
    putError(zErr, nErr, "unknown error");
  }
  return 1;
}

void mbc_rekey_empty_read_key(void* ctx) { crypto::codec::SetSlotKey(ctxOf(ctx)->ReadKey, nullptr, 0); }

void mbc_rekey_adopt(void* ctx) {
  CodecContext* c = ctxOf(ctx);
  crypto::codec::SetSlotKey(c->ReadKey, c->WriteKey.KeyMaterial.data(), c->WriteKey.KeyLength);
  c->ForgetWritten();
}

void mbc_rekey_end(void* ctx) {
  CodecContext* c = ctxOf(ctx);
  c->Rekeying = false;
  c->ForgetWritten();
  c->LastMoved.valid = false;
}

void mbc_rekey_abort(void* ctx) {
  CodecContext* c = ctxOf(ctx);
  crypto::codec::SetSlotKey(c->WriteKey, c->ReadKey.KeyMaterial.data(), c->ReadKey.KeyLength);
  mbc_rekey_end(ctx);
}

}  // extern "C"
