// Passwords in the window are crypto::SecretText (UTF-8). The one place a
// password is a QString is the text a prompt edits: it lives in a
// PromptSecret, whose characters are wiped when it goes, and is taken from
// there into a SecretText.
#pragma once

#include <QString>

#include "crypto/SecretText.h"

namespace app {

// The text of a password prompt: its initial text and then what was typed.
struct PromptSecret {
  PromptSecret() = default;
  // Starts with the secret's text (the prompt's initial text).
  explicit PromptSecret(const crypto::SecretText& initial);
  PromptSecret(const PromptSecret&) = delete;
  PromptSecret& operator=(const PromptSecret&) = delete;
  // Overwrites the characters when this object is their only holder (a
  // buffer shared with another QString is wiped by its last holder).
  ~PromptSecret();

  // The text as UTF-8 (an unpaired surrogate becomes U+FFFD); the QString is
  // wiped and emptied.
  crypto::SecretText Take();

  QString text;
};

}  // namespace app
