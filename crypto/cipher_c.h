/*
** cipher_c.h: the page cipher seen from C, for the codec inside the engine
** unit. Plain C; the implementation is C++ (cipher_c.cpp) and lets no
** exception out.
**
** The codec follows these steps per key slot:
**   mb_cipher_find      the class and AES key length the key bytes select;
**   mb_cipher_reserve   the reserved bytes per page of that class;
**   mb_cipher_create    a cipher object of the class (once per slot);
**   mb_cipher_initialize  key it: the WHOLE key bytes (an algorithm prefix
**                       such as "aes-ctr-128:" stays part of the key
**                       material), the 16-byte file salt, key length * 8;
**   mb_cipher_process   one encrypted area per call;
**   mb_cipher_free      wipes the keys and frees the object.
**
** A cipher object is used by one thread at a time; encryption changes its
** nonce generator. The functions without an object are thread-safe.
*/
#ifndef MB_CRYPTO_CIPHER_C_H
#define MB_CRYPTO_CIPHER_C_H

#ifdef __cplusplus
extern "C" {
#endif

/* Cipher classes. */
#define MB_CIPHER_AES 1     /* authenticated mode, 32 reserved bytes */
#define MB_CIPHER_AES_CTR 2 /* counter mode, 16 reserved bytes */
#define MB_CIPHER_AES_ECB 3 /* block mode, no reserved bytes */

/* Results of mb_cipher_process. */
#define MB_CIPHER_DONE 0         /* done; on decryption the tag matched */
#define MB_CIPHER_TAG_MISMATCH 1 /* decrypted, tag wrong: output unusable */
#define MB_CIPHER_NOT_KEYED 2    /* not keyed (or area too short); nothing done */
#define MB_CIPHER_UNVERIFIED 3   /* done; nothing could be verified */

typedef struct mb_cipher mb_cipher;

/*
** Chooses the algorithm for the nKey key bytes at pKey (nKey >= 0; pKey
** may be NULL when nKey is 0). Returns 1 when a registry name followed by
** ":" begins the key (letter case ignored), 0 when none does. Either way
** *pClass and *pKeyBytes receive the algorithm to use: the matched entry,
** or the default, MB_CIPHER_AES with 32 bytes ("aes-256").
*/
int mb_cipher_find(const void *pKey, int nKey, int *pClass, int *pKeyBytes);

/* Reserved bytes per page for the class: 32, 16 or 0; -1 for an unknown class. */
int mb_cipher_reserve(int iClass);

/*
** The registry name of the class with that AES key length in bytes, such
** as "aes-ctr-256": a static zero-terminated string, or NULL when no entry
** has both.
*/
const char *mb_cipher_name(int iClass, int nKeyBytes);

/* The nine names joined with ";" in registry order (static string). */
const char *mb_cipher_names(void);

/* A new, unkeyed cipher of the class; NULL for an unknown class or when out of memory. */
mb_cipher *mb_cipher_create(int iClass);

/* The class p was created with. p must not be NULL. */
int mb_cipher_class(const mb_cipher *p);

/* Wipes the keys and frees p. NULL is allowed and does nothing. */
void mb_cipher_free(mb_cipher *p);

/*
** Keys p from nKey key bytes at pKey (the whole password as held, prefix
** included) and the 16 salt bytes at aSalt, for AES keys of nKeyBits bits
** (128, 192 or 256). Returns 0 when p is keyed, otherwise 1 and p is left
** unkeyed (then mb_cipher_process returns MB_CIPHER_NOT_KEYED). The key
** bytes are not kept; the caller keeps and wipes its own copy.
*/
int mb_cipher_initialize(mb_cipher *p, const void *pKey, int nKey, const unsigned char *aSalt, int nKeyBits);

/*
** Encrypts (bEncrypt != 0) or decrypts the encrypted area of page iPage
** (counted from 1): nBlock 16-byte blocks (area length / 16) from pIn to
** pOut, which must be distinct, non-overlapping buffers of nBlock * 16
** bytes. Returns one of the MB_CIPHER_ results above. Allocates nothing.
*/
int mb_cipher_process(mb_cipher *p, const void *pIn, void *pOut, int nBlock, unsigned int iPage, int bEncrypt);

/*
** Installs the source of random bytes (16 bytes start the nonce generator
** of each new cipher object); sqlite3_randomness fits. NULL restores the
** operating system's generator.
*/
void mb_crypto_set_random(void (*xRandom)(int n, void *pOut));

#ifdef __cplusplus
}
#endif

#endif /* MB_CRYPTO_CIPHER_C_H */
