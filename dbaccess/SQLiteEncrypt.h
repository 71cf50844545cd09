// The Encrypt parameter: the algorithm prefix given to both passwords, and
// its typed form.
#pragma once

#include <string>
#include <string_view>

#include "crypto/SecretText.h"

namespace dbaccess {

enum class SQLiteEncrypt {
  enNo,
  enAes_128,
  enAes_192,
  enAes_256,
  enAes_ctr_128,
  enAes_ctr_192,
  enAes_ctr_256,
  enAes_ecb_128,
  enAes_ecb_192,
  enAes_ecb_256,
};

// "No", "aes-128", ... (letter case ignored) to the value; others to enNo.
SQLiteEncrypt SQLiteEncryptFromText(const std::string& text);
// The value's text as the parameter holds it.
std::string SQLiteEncryptText(SQLiteEncrypt value);

// The choices offered for Encrypt: "No;" and the nine algorithm names.
std::string SQLiteEncryptChoices();

// The password as it goes to the key call: with encrypt applying (not empty
// and not "No") and a non-empty password without ":", encrypt + ":" +
// password; otherwise the password unchanged. Both are taken trimmed. The
// result is built in place: no other copy of the password is made.
crypto::SecretText PreparePassword(std::string_view password, std::string_view encrypt);

}  // namespace dbaccess
