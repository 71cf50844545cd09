// Passwords held by the window are overwritten before they are let go.
#pragma once

#include <string>

#include <QString>

namespace app {

// Overwrites the text's characters with zeros when this object is their
// only holder (a shared buffer is wiped by its last holder), then empties it.
void WipeSecret(QString& text) noexcept;
void WipeSecret(std::string& text) noexcept;

// Replaces a held password, wiping the text it held.
void ReplaceSecret(QString& target, const QString& value);

// Text that carries a password (a parameter line, typed text), wiped when
// it goes.
template <typename Text>
struct SecretHolder {
  Text text;
  ~SecretHolder() { WipeSecret(text); }
};
using SecretLine = SecretHolder<std::string>;
using SecretString = SecretHolder<QString>;

}  // namespace app
