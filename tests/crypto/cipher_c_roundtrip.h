/* cipher_c_roundtrip.h: the C-compiled helper of cipher_c_test.cpp. */
#ifndef CIPHER_C_ROUNDTRIP_H
#define CIPHER_C_ROUNDTRIP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Keys a cipher for zPassword, encrypts and decrypts one 1024-byte page
** through the C interface; 0 on success, otherwise the step that failed. */
int cipher_c_roundtrip(const char *zPassword);

#ifdef __cplusplus
}
#endif

#endif
