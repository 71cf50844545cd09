/*
 * Converts the QString a password prompt edits into a UTF-8 SecretText, overwriting the QString's
 * characters once taken or when the PromptSecret is destroyed. Take walks the UTF-16 units and
 * encodes each code point through a four-byte scratch buffer, which is wiped afterwards.
 */
#include "app/SecretText.h"

#include "crypto/SecureWipe.h"
#include "dbaccess/TextUtil.h"

namespace app {
namespace {

void wipe(QString& text) noexcept {
  if (!text.isEmpty() && text.isDetached())
    crypto::SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

}  // namespace

PromptSecret::PromptSecret(const crypto::SecretText& initial)
    : text(QString::fromUtf8(initial.data(), static_cast<qsizetype>(initial.size()))) {}

PromptSecret::~PromptSecret() { wipe(text); }

crypto::SecretText PromptSecret::Take() {
  crypto::SecretText out;
  char bytes[4];
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t cp = text[i].unicode();
    // A valid pair is read as one code point, and i skips its low half.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    } else if (text[i].isSurrogate()) {
      cp = 0xFFFD;
    }
    out.append(std::string_view(bytes, dbaccess::EncodeUtf8(cp, bytes)));
  }
  crypto::SecureWipeObject(bytes);
  wipe(text);
  return out;
}

}  // namespace app
