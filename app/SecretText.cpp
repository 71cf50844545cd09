#include "app/SecretText.h"

#include "crypto/SecureWipe.h"

namespace app {

void WipeSecret(QString& text) noexcept {
  if (!text.isEmpty() && text.isDetached())
    crypto::SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

void WipeSecret(std::string& text) noexcept {
  crypto::SecureWipe(text.data(), text.size());
  text.clear();
}

void ReplaceSecret(QString& target, const QString& value) {
  QString copy = value;  // shares value's buffer: the wipe below spares it
  WipeSecret(target);
  target = std::move(copy);
}

}  // namespace app
