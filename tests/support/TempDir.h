// A fresh temporary folder per test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/TestPlatform.h"

namespace testsupport {

class TempDir {
public:
  // A new folder "mbtest-" plus six random letters and digits in the system's
  // temporary folder (create_directory fails on a name already there).
  TempDir() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "mbtest-";
      for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
      std::error_code ec;
      const auto path = std::filesystem::temp_directory_path() / name;
      if (std::filesystem::create_directory(path, ec)) {
        m_path = path;
        return;
      }
    }
    std::abort();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The UTF-8 path of a file of the folder (name in UTF-8).
  std::string file(const std::string& name) const { return Utf8Of(m_path / Utf8Path(name)); }
  const std::filesystem::path& path() const { return m_path; }

  // Writes text into a file of the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(Utf8Path(file(name)), std::ios::binary) << text;
    return file(name);
  }

private:
  std::filesystem::path m_path;
};

}  // namespace testsupport
