/*
** codec_bridge.h: the codec seen from the engine unit (C). The engine unit
** holds the parts that need the engine's internal b-tree and pager
** operations (keying, re-keying, the vacuum variant); the shim and the
** contexts are C++ behind these functions, which let no exception out.
** A context pointer is opaque here.
*/
#ifndef MB_CODEC_BRIDGE_H
#define MB_CODEC_BRIDGE_H

#ifdef __cplusplus
extern "C" {
#endif

struct sqlite3_file;

/* Called once when the engine initialises: registers the shim as the
** default VFS and makes the engine's generator the ciphers' random source. */
int mbc_extra_init(const char *unused);

/* The process-wide attach lock (CodecLock). */
void mbc_lock(void);
void mbc_unlock(void);

/* 1 when f is the shim's handle of a main database file. */
int mbc_is_codec_file(struct sqlite3_file *f);

/* The file's codec context, or NULL. */
void *mbc_context(struct sqlite3_file *f);

/* 1 when f has content and its stored bytes 0-15 are the plain file magic. */
int mbc_stored_is_plain(struct sqlite3_file *f);

/* Creates a context for f with the key (n > 0 bytes) in both slots and
** installs it, replacing any earlier one. The salt is read from bytes 0-15
** of the file, or drawn at random when freshSalt is set or the file has no
** 16 bytes. Returns the context, or NULL with a message in zErr. */
void *mbc_attach(struct sqlite3_file *f, int pageSize, const void *key, int n, int freshSalt,
                 char *zErr, int nErr);

void mbc_set_page_size(void *ctx, int pageSize);

/* The read key's material and its length in *pn; NULL and 0 without a key. */
const void *mbc_read_key(void *ctx, int *pn);

/* -1 when the read key is empty, 1 when it equals the n bytes at key, 0 otherwise. */
int mbc_compare_read_key(void *ctx, const void *key, int n);

/* Stores the codec error "Cipher: " + msg with code (msg NULL clears it). */
void mbc_set_error(void *ctx, int code, const char *msg);

/* The codec error text and code, or NULL when there is none. */
const char *mbc_error(void *ctx, int *pCode);

/* Reserved bytes per page of the read key (write == 0) or the write key. */
int mbc_reserve(void *ctx, int write);

/* The registry name of the write key's algorithm, or NULL without a key. */
const char *mbc_cipher_name(void *ctx);

/* Re-keying. begin: the write key takes the new key (n may be 0), the read
** key stays; pages written from now on are remembered as written under the
** write key. empty_read_key: the read key is emptied (a plain file being
** keyed). adopt: the read key takes the write key (after the file was
** rebuilt under it, or after the commit). end: the re-key is over. */
int mbc_rekey_begin(void *ctx, const void *key, int n, char *zErr, int nErr);
void mbc_rekey_empty_read_key(void *ctx);
void mbc_rekey_adopt(void *ctx);
void mbc_rekey_end(void *ctx);
/* A failed re-key: the write key goes back to the read key, and it ends. */
void mbc_rekey_abort(void *ctx);

#ifdef __cplusplus
}
#endif

#endif
