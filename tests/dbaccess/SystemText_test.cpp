// File names and environment values at the system boundary: UTF-8 inside,
// whatever the platform takes outside (UTF-16 on Windows).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dbaccess/SystemText.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

using namespace dbaccess;

TEST(SystemText, FileNamesInAnyScriptRoundTripAndOpen) {
  testsupport::TempDir dir;
  for (const std::string name : {"plain.txt", "数据库.db", "Ünïcödé €.xls", "a;b {c}.txt"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = dir.path() / PathOfUtf8(name);
    EXPECT_EQ(Utf8OfPath(path.filename()), name);
    const std::string utf8 = Utf8OfPath(path);
    std::FILE* f = OpenFileUtf8(utf8, "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(std::fputs("x", f), 0);  // a number not below zero on success
    EXPECT_EQ(std::fclose(f), 0);
    // The file has the name as given: a listing gives it back in UTF-8.
    EXPECT_TRUE(std::filesystem::exists(PathOfUtf8(utf8)));
    EXPECT_EQ(std::filesystem::file_size(path), 1u);
  }
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string listed = Utf8OfPath(e.path().filename());
    EXPECT_TRUE(listed == "plain.txt" || listed == "数据库.db" || listed == "Ünïcödé €.xls" || listed == "a;b {c}.txt")
        << listed;
    ++entries;
  }
  EXPECT_EQ(entries, 4u);
  EXPECT_EQ(OpenFileUtf8(Utf8OfPath(dir.path() / PathOfUtf8("缺少/x.txt")), "rb"), nullptr);
}

TEST(SystemText, EnvironmentAndProgramFolder) {
  testsupport::UnsetEnvironment("MB_SYSTEM_TEXT_TEST");
  EXPECT_FALSE(EnvironmentUtf8("MB_SYSTEM_TEXT_TEST").has_value());
  testsupport::SetEnvironment("MB_SYSTEM_TEXT_TEST", "value; with = signs");
  EXPECT_EQ(EnvironmentUtf8("MB_SYSTEM_TEXT_TEST").value_or("unset"), "value; with = signs");
  // Characters outside any one code page (Windows keeps the environment in
  // UTF-16), and the form for passwords.
  testsupport::SetEnvironment("MB_SYSTEM_TEXT_TEST", "密码 Ünï €");
  EXPECT_EQ(EnvironmentUtf8("MB_SYSTEM_TEXT_TEST").value_or("unset"), "密码 Ünï €");
  const auto secret = EnvironmentSecretUtf8("MB_SYSTEM_TEXT_TEST");
  ASSERT_TRUE(secret.has_value());
  EXPECT_EQ(secret->view(), "密码 Ünï €");
  testsupport::UnsetEnvironment("MB_SYSTEM_TEXT_TEST");

  const std::string folder = ProgramFolderUtf8();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::is_directory(PathOfUtf8(folder))) << folder;
}
