// cipher_c: the C face of the page cipher (see cipher_c.h), a thin layer
// over CipherReg and the Cipher classes.
#include "crypto/cipher_c.h"

#include <memory>
#include <new>

#include "crypto/Cipher.h"
#include "crypto/CipherReg.h"
#include "crypto/RandomSource.h"

// The opaque handle owns one cipher object.
struct mb_cipher {
  // The handle owns this cipher, so deleting the handle destroys the cipher.
  std::unique_ptr<crypto::Cipher> cipher;
};

namespace {

// This accepts only the three class constants. Reserve and create check it before casting to
// CipherClass.
bool knownClass(int iClass) noexcept {
  return iClass == MB_CIPHER_AES || iClass == MB_CIPHER_AES_CTR || iClass == MB_CIPHER_AES_ECB;
}

}  // namespace

extern "C" {

// A non-positive nKey skips the lookup, so the default is reported and 0 is returned. Both outputs
// are written on every path.
int mb_cipher_find(const void* pKey, int nKey, int* pClass, int* pKeyBytes) {
  const crypto::CipherReg* found = nKey > 0 ? crypto::FindCipher(pKey, static_cast<std::size_t>(nKey)) : nullptr;
  const crypto::CipherReg& use = found != nullptr ? *found : crypto::DefaultCipher();
  *pClass = static_cast<int>(use.FClass);
  *pKeyBytes = use.FKeyLen;
  return found != nullptr ? 1 : 0;
}

int mb_cipher_reserve(int iClass) {
  return knownClass(iClass) ? crypto::ReserveLength(static_cast<crypto::CipherClass>(iClass)) : -1;
}

// Unlike reserve and create, this passes the class to CipherName without checking it.
const char* mb_cipher_name(int iClass, int nKeyBytes) {
  return crypto::CipherName(static_cast<crypto::CipherClass>(iClass), nKeyBytes);
}

const char* mb_cipher_names(void) {
  return crypto::CipherNames().data();
}

// Running out of memory, whether for the handle or for the cipher, becomes a NULL result.
mb_cipher* mb_cipher_create(int iClass) {
  if (!knownClass(iClass)) {
    return nullptr;
  }
  try {
    auto handle = std::make_unique<mb_cipher>();
    handle->cipher = crypto::CreateCipher(static_cast<crypto::CipherClass>(iClass));
    return handle.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int mb_cipher_class(const mb_cipher* p) {
  return static_cast<int>(p->cipher->ClassOf());
}

void mb_cipher_free(mb_cipher* p) {
  delete p;  // the cipher's destructor wipes its keys
}

// A negative nKey unkeys p and reports 1. The salt length is always 16. The result is read from
// Keyed() after Initialize, so any keying failure shows up as 1.
int mb_cipher_initialize(mb_cipher* p, const void* pKey, int nKey, const unsigned char* aSalt, int nKeyBits) {
  if (nKey < 0) {
    p->cipher->Clear();
    return 1;
  }
  p->cipher->Initialize(pKey, static_cast<std::size_t>(nKey), aSalt, 16, nKeyBits);
  return p->cipher->Keyed() ? 0 : 1;
}

// A negative block count returns before p is used at all.
int mb_cipher_process(mb_cipher* p, const void* pIn, void* pOut, int nBlock, unsigned int iPage, int bEncrypt) {
  if (nBlock < 0) {
    return MB_CIPHER_NOT_KEYED;
  }
  return p->cipher->Process(pIn, pOut, static_cast<std::size_t>(nBlock), iPage, bEncrypt != 0);
}

// The pointer is forwarded unchanged, and NULL restores the system generator.
void mb_crypto_set_random(void (*xRandom)(int n, void* pOut)) {
  crypto::SetRandomSource(xRandom);
}

}  // extern "C"
