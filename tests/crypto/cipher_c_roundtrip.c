/*
** cipher_c_roundtrip.c: drives the C face of the page cipher from plain C,
** as the codec does; compiled as C, so the header is checked to be C too.
*/
#include <string.h>

#include "crypto/cipher_c.h"

#include "cipher_c_roundtrip.h"

int cipher_c_roundtrip(const char *zPassword) {
  unsigned char salt[16];
  unsigned char page[1024], stored[1024], back[1024];
  int cls = 0, keyBytes = 0, reserve, i, rc = 0;
  mb_cipher *p;

  for (i = 0; i < 16; i++) salt[i] = (unsigned char)(0xa0 + i);
  for (i = 0; i < 1024; i++) page[i] = (unsigned char)(7 * i + 3);

  mb_cipher_find(zPassword, (int)strlen(zPassword), &cls, &keyBytes);
  reserve = mb_cipher_reserve(cls);
  memset(page + 1024 - reserve, 0, (size_t)reserve);
  p = mb_cipher_create(cls);
  if (p == 0) return 1;
  if (mb_cipher_initialize(p, zPassword, (int)strlen(zPassword), salt, keyBytes * 8) != 0) {
    rc = 2;
  } else if (mb_cipher_process(p, page, stored, 1024 / 16, 2, 1) > MB_CIPHER_UNVERIFIED) {
    rc = 3;
  } else {
    int r = mb_cipher_process(p, stored, back, 1024 / 16, 2, 0);
    if (r != (cls == MB_CIPHER_AES ? MB_CIPHER_DONE : MB_CIPHER_UNVERIFIED)) rc = 4;
    else if (memcmp(page, back, sizeof page) != 0) rc = 5;
  }
  mb_cipher_free(p);
  return rc;
}
