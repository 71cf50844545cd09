// CipherClass: names the concrete cipher classes, the way the registry and
// the codec refer to an algorithm before any cipher object exists.
#pragma once

namespace crypto {

enum class CipherClass : int {
  AES = 1,     // CipherAES, the authenticated mode
  AESCTR = 2,  // CipherAESCTR, the counter mode
  AESECB = 3,  // CipherAESECB, the block mode
};

}  // namespace crypto
