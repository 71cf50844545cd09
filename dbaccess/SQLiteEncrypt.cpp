/*
 * Maps the Encrypt parameter between its text and enum forms through one table, lists the choices
 * offered, and builds the password for the key call by prefixing the algorithm name when
 * encryption applies.
 */
#include "dbaccess/SQLiteEncrypt.h"

#include <array>
#include <utility>

#include "crypto/CipherReg.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

// Both lookups scan this table in order and return the first match. A new enumerator needs a row
// here and a larger array size.
constexpr std::array<std::pair<SQLiteEncrypt, const char*>, 10> kTexts = {{
    {SQLiteEncrypt::enNo, "No"},
    {SQLiteEncrypt::enAes_128, "aes-128"},
    {SQLiteEncrypt::enAes_192, "aes-192"},
    {SQLiteEncrypt::enAes_256, "aes-256"},
    {SQLiteEncrypt::enAes_ctr_128, "aes-ctr-128"},
    {SQLiteEncrypt::enAes_ctr_192, "aes-ctr-192"},
    {SQLiteEncrypt::enAes_ctr_256, "aes-ctr-256"},
    {SQLiteEncrypt::enAes_ecb_128, "aes-ecb-128"},
    {SQLiteEncrypt::enAes_ecb_192, "aes-ecb-192"},
    {SQLiteEncrypt::enAes_ecb_256, "aes-ecb-256"},
}};

}  // namespace

SQLiteEncrypt SQLiteEncryptFromText(const std::string& text) {
  // Trimmed and compared without case, so " AES-128 " gives enAes_128, and any unlisted text,
  // including an empty one, falls to enNo.
  for (const auto& [value, name] : kTexts)
    if (equalsNoCase(trimSpaces(text), name)) return value;
  return SQLiteEncrypt::enNo;
}

std::string SQLiteEncryptText(SQLiteEncrypt value) {
  for (const auto& [v, name] : kTexts)
    if (v == value) return name;
  return "No";
}

// The names after "No;" come from crypto::CipherNames() as it returns them, not from kTexts.
std::string SQLiteEncryptChoices() { return "No;" + std::string(crypto::CipherNames()); }

crypto::SecretText PreparePassword(std::string_view password, std::string_view encrypt) {
  const std::string_view p = trimView(password);
  const std::string_view e = trimView(encrypt);
  const bool applies = !e.empty() && !equalsNoCase(e, "No");
  crypto::SecretText prepared;
  // A password already holding ':' passes through trimmed. For example, " secret " with "aes-256"
  // gives "aes-256:secret", and with "no" it gives "secret".
  if (applies && !p.empty() && p.find(':') == std::string_view::npos) {
    prepared.append(e);
    prepared.append(":");
  }
  prepared.append(p);
  return prepared;
}

}  // namespace dbaccess
