// Passwords on their way from the command line, the environment and the
// connection string down to the codec: no block the program releases
// through operator delete still holds one. This binary replaces the global
// operator new and delete so that it can look at every block before it is
// freed, while a flow runs.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "crypto/SecretText.h"
#include "crypto/SecureWipe.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/DatabaseSweep.h"
#include "dbaccess/PasswordChange.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace {

// Every password of these tests holds the mark; it is long enough that a
// std::string holding it keeps it on the heap.
constexpr std::string_view kMark = "Qv8!pw-mark-7f3a";

std::atomic<bool> g_watching{false};
std::atomic<int> g_found{0};

void inspect(const void* p, std::size_t n) noexcept {
  if (!p || !g_watching.load(std::memory_order_relaxed)) return;
  if (std::string_view(static_cast<const char*>(p), n).find(kMark) != std::string_view::npos)
    g_found.fetch_add(1, std::memory_order_relaxed);
}

// The number of released blocks that held a password while work ran.
template <typename Work>
int leaksDuring(Work work) {
  g_found = 0;
  g_watching = true;
  work();
  g_watching = false;
  return g_found;
}

crypto::SecretText password(std::string_view prefix) {
  crypto::SecretText p(prefix);
  p.append(kMark);
  return p;
}

// A test-owned string holding a password, wiped before it is released so
// that only the program's own copies count.
struct OwnedText {
  std::string text;
  ~OwnedText() { crypto::SecureWipe(text.data(), text.size()); }
};

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) inspect(p, testsupport::UsableSize(p));
  std::free(p);
}
void operator delete(void* p, std::size_t n) noexcept {
  inspect(p, n);
  std::free(p);
}

TEST(SecretFlow, ConnectionKeyReKeyChangeAndSweepLeaveNoCopy) {
  testsupport::TempDir dir;
  const std::string path = dir.file("flow.db");
  const crypto::SecretText first = password("one-"), second = password("two-"), third = password("three-");
  OwnedText text{"DriverID=SQLite;Database=" + path + ";Password=\"" + std::string(first.view()) +
                 "\";Encrypt=aes-256"};
  const int leaks = leaksDuring([&] {
    dbaccess::DatabaseConnection c;
    c.SetConnectionString(text.text);
    c.Open();
    c.ExecSQL("CREATE TABLE t(x)");
    c.params().SetValue("NewPassword", second.view());
    c.Open();  // re-keys; the new password becomes the Password line
    EXPECT_EQ(c.params().SecretValue("Password").view(), second.view());
    c.Close();
    dbaccess::ChangePassword(c, second.view(), third.view());
    static const dbaccess::SQLiteDriverLink link;
    dbaccess::DatabaseSweep sweep;
    sweep.SetDriverLink(&link);
    sweep.SetDatabase(path);
    crypto::SecretText keyed("aes-256:");  // the sweep takes no Encrypt: the prefix is written out
    keyed.append(third.view());
    sweep.SetPassword(keyed.view());
    sweep.Sweep();
  });
  EXPECT_EQ(leaks, 0);
}

TEST(SecretFlow, CommandLineAndEnvironmentLeaveNoCopy) {
  testsupport::TempDir dir;
  const std::string path = dir.file("cli.db");
  const crypto::SecretText fromEnv = password("env-");
  std::array<char, 64> envText{};
  std::memcpy(envText.data(), fromEnv.data(), fromEnv.size());
  testsupport::SetEnvironment("MB_SECRET_FLOW_PW", envText.data());
  crypto::SecureWipeObject(envText);

  const std::vector<std::vector<std::string>> runs = {
      {"--password-env", "MB_SECRET_FLOW_PW", "--encrypt", "aes-128", path, "exec", "CREATE TABLE t(x)"},
      {"--password-env", "MB_SECRET_FLOW_PW", "--new-password", "", "--encrypt", "aes-128", path, "open"},
      {"--password", "", "--encrypt", "aes-128", path, "open"},
  };
  const crypto::SecretText onLine = password("line-");
  for (const auto& run : runs) {
    std::vector<OwnedText> owned;
    owned.push_back({"marrowbase-cli"});
    for (const std::string& a : run) owned.push_back({a.empty() ? std::string(onLine.view()) : a});
    std::vector<std::string> args;
    for (const OwnedText& o : owned) args.push_back(o.text);
    std::ostringstream out, err;
    int rc = -1;
    const int leaks = leaksDuring([&] { rc = cli::runCli(args, out, err, false); });
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_EQ(leaks, 0) << run[0] << " " << run[2];
    for (std::string& a : args) crypto::SecureWipe(a.data(), a.size());
  }
  testsupport::UnsetEnvironment("MB_SECRET_FLOW_PW");
}
