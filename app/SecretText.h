// Passwords held by the window are overwritten before they are let go.
#pragma once

#include <string>

#include <QString>

namespace app {

// Overwrites the text's characters with zeros when this object is their
// only holder (a shared buffer is wiped by its last holder), then empties it.
void WipeSecret(QString& text) noexcept;
void WipeSecret(std::string& text) noexcept;

}  // namespace app
