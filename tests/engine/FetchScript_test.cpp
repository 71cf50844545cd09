// The engine patches are written for exactly the pinned SQLite source: the
// fetch script refuses any other tree before it generates anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace {

struct ScriptRun {
  int status;
  std::string output;
};

// Runs "fetch-sqlite.sh --check-source dir" and collects its exit status and
// its standard output and error.
ScriptRun checkSource(const std::string& dir) {
  const std::string cmd =
      "bash '" MB_SOURCE_DIR "/scripts/fetch-sqlite.sh' --check-source '" + dir + "' 2>&1";
  ScriptRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.output += buf;
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace

TEST(FetchScript, RefusesASourceTheEnginePatchIsNotWrittenFor) {
  struct Case {
    const char* what;
    const char* version;  // VERSION file's text, or null for none
    const char* attach;   // src/attach.c's text, or null for none
    const char* says;
  } cases[] = {
      {"another version", "3.41.0\n", "", "is version 3.41.0, but the engine patches are written for 3.40.1 only"},
      {"pinned version, other attach.c", "3.40.1\n", "/* not the engine's attach.c */\n",
       "does not apply exactly to the SQLite 3.40.1 source"},
      {"no source tree", nullptr, nullptr, "not an SQLite source tree"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "src");
    if (c.version) std::ofstream(dir.file("VERSION")) << c.version;
    if (c.attach) std::ofstream(dir.file("src/attach.c")) << c.attach;
    const std::string before = c.attach ? c.attach : "";
    const ScriptRun r = checkSource(dir.path().string());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find("fetch-sqlite.sh: "), std::string::npos) << c.what;
    if (c.attach) {  // a dry run: the tree is left as it was
      std::ifstream in(dir.file("src/attach.c"));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << c.what;
    }
  }
}
