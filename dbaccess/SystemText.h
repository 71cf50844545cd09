// Texts at the operating system's boundary: file names and environment
// values. Inside the program they are UTF-8 text. Linux takes those bytes as
// they are; Windows takes UTF-16, and its narrow calls (fopen, getenv,
// std::filesystem::path from a std::string) would read the bytes in the
// user's code page and lose every character outside it, so that a file named
// in Chinese could not be opened. Whatever touches a file or the environment
// by name outside the engine (whose own file system converts by itself)
// goes through these. This is the platform seam for names: each function
// holds its two forms side by side where they differ.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/SecretText.h"

namespace dbaccess {

// The path a UTF-8 file name stands for.
std::filesystem::path PathOfUtf8(std::string_view utf8);

// A path as UTF-8 text.
std::string Utf8OfPath(const std::filesystem::path& path);

// std::fopen of a UTF-8 file name; nullptr with errno set when it fails.
std::FILE* OpenFileUtf8(const std::string& utf8, const char* mode) noexcept;

// The environment variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> EnvironmentUtf8(const std::string& name);

// The same for a secret (a password): the UTF-8 text is made in a
// SecretText, and any other buffer it passed through is wiped.
std::optional<crypto::SecretText> EnvironmentSecretUtf8(const std::string& name);

// The folder of the running program's file; empty when it cannot be told.
std::string ProgramFolderUtf8();

}  // namespace dbaccess
