/*
 * Checks GetInfoReport, which fills a string list with titled sections: connection definition
 * parameters, DAL info, Client info and Session info. Each title stands between two rules of 32
 * "=", and section picks out a section's body by that shape. The tests check that the report
 * replaces what the list held and masks every password value. They also check that it connects, or
 * leaves the connection closed, as the ReportItems flags ask. A failed open is written into
 * Session info instead of being thrown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/InfoReport.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

using dbaccess::DatabaseConnection;
using dbaccess::GetInfoReport;
using dbaccess::kAllReportItems;
using testsupport::TempDir;

namespace {

const std::string kRule(32, '=');

std::vector<std::string> reportOf(DatabaseConnection& c, dbaccess::ReportItems items = kAllReportItems) {
  // The stale entry shows that the list is cleared first, since a full report is expected to start
  // with the rule.
  std::vector<std::string> lines = {"stale line"};
  GetInfoReport(c, lines, items);
  return lines;
}

// The lines of one section, without its three heading lines.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<std::string> out;
  // i runs from 1 to one short of the end, so lines[i - 1] and lines[i + 1] exist. A line equal to
  // a title counts only between two rules, and the body runs to the next rule or to the end.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i] != title || lines[i - 1] != kRule || lines[i + 1] != kRule) continue;
    for (std::size_t j = i + 2; j < lines.size() && lines[j] != kRule; ++j) out.push_back(lines[j]);
  }
  return out;
}

std::string compileOptions() {
  std::string s;
  // The condition's init-statement fetches option i, and the loop ends at the first null. The
  // options are joined with ";", which the report's wrapped value must give back once its breaks
  // are removed.
  for (int i = 0; const char* o = sqlite3_compileoption_get(i); ++i) s += (i ? ";" : "") + std::string(o);
  return s;
}

// A file keyed with the password "right", with one table.
std::string keyedFile(const TempDir& dir) {
  // The first ExecSQL creates the file and keys it with "right"; only the path is returned.
  const std::string path = dir.file("keyed.db");
  DatabaseConnection c;
  for (const std::string& l : std::vector<std::string>{"DriverID=SQLite", "Database=" + path, "Password=right"})
    c.params().Add(l);
  c.ExecSQL("CREATE TABLE IF NOT EXISTS t(a)");
  return path;
}

}  // namespace

TEST(InfoReport, PlainDatabaseAsTheOpenCommandOpensIt) {
  TempDir dir;
  const std::string path = dir.file("r.db");
  DatabaseConnection conn;
  for (const std::string& l :
       std::vector<std::string>{"DriverID=SQLite", "Database=" + path, "OpenMode=CreateUTF8", "Password="})
    conn.params().Add(l);
  const auto lines = reportOf(conn);

  // Parameters keep the order they were added in, and even an empty Password is shown as the same
  // five asterisks.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
            (std::vector<std::string>{kRule, "Connection definition parameters", kRule, "DriverID=SQLite",
                                      "Database=" + path, "OpenMode=CreateUTF8", "Password=*****"}));

  const auto dal = section(lines, "DAL info");
  // The Tool and Defines values vary by build, so only their prefixes are checked. sizeof(void*) *
  // 8 gives, for example, 64 on a 64-bit build.
  ASSERT_EQ(dal.size(), 4u);
  EXPECT_EQ(dal[0].rfind("Tool = ", 0), 0u);
  EXPECT_GT(dal[0].size(), 7u);
  EXPECT_EQ(dal[1], "DAL = 1.0");
  EXPECT_EQ(dal[2], std::string("Platform = ") + testsupport::kPlatformName + " " + std::to_string(sizeof(void*) * 8) + " bit");
  EXPECT_EQ(dal[3].rfind("Defines = ", 0), 0u);

  const auto client = section(lines, "Client info");
  ASSERT_EQ(client.size(), 4u);
  EXPECT_EQ(client[0], "Loading driver SQLite ...");
  EXPECT_EQ(client[1], "DLL = <sqlite3 statically linked>");
  EXPECT_EQ(client[2], std::string("Client version = ") + sqlite3_libversion());
  // Compile options: one entry, wrapped with CR LF and two blanks so that no
  // line of options passes 50 characters (one more counted for its ";").
  const std::string prefix = "Compile options = ";
  ASSERT_EQ(client[3].rfind(prefix, 0), 0u);
  std::string value = client[3].substr(prefix.size()), joined;
  std::size_t start = 0;
  for (;;) {
    // Pieces are split at CR LF plus two blanks, and start skips those four characters. The last
    // piece is counted one longer, as if it too carried a ";", so it is held to the same
    // 50-character limit.
    const auto br = value.find("\r\n  ", start);
    const std::string line = value.substr(start, br == std::string::npos ? std::string::npos : br - start);
    EXPECT_LE(line.size() + (br == std::string::npos ? 1 : 0), 50u) << line;
    joined += line;
    if (br == std::string::npos) break;
    start = br + 4;
  }
  EXPECT_EQ(joined, compileOptions());

  // The empty Password counts as no key, the encoding follows OpenMode=CreateUTF8, and the cache
  // size shows 10000.
  EXPECT_EQ(section(lines, "Session info"),
            (std::vector<std::string>{"Current catalog = ", "Current schema = ", "Total changes = 0",
                                      "Database encoding = UTF8", "Encryption mode = <unencrypted>",
                                      "Cache size = 10000"}));
  EXPECT_TRUE(conn.Connected());  // riKeepConnected
}

TEST(InfoReport, ConnectsOnlyAsAsked) {
  TempDir dir;
  struct Case {
    dbaccess::ReportItems items;
    bool connectedAfter;
    std::string sessionLine;
  } cases[] = {
      {kAllReportItems, true, "Current catalog = "},
      {kAllReportItems & ~dbaccess::riKeepConnected, false, "Current catalog = "},
      {kAllReportItems & ~dbaccess::riTryConnect, false, "Not connected to DBMS."},
  };
  // Without riKeepConnected the report still connects to fill Session info and then closes.
  // Without riTryConnect it never connects and prints a one-line note instead.
  for (const Case& c : cases) {
    DatabaseConnection conn;
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=" + dir.file("c.db"));
    conn.params().Add("OpenMode=CreateUTF16");
    const auto session = section(reportOf(conn, c.items), "Session info");
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(session[0], c.sessionLine);
    if (c.sessionLine == "Current catalog = ") {
      // The encoding of OpenMode=CreateUTF16 is reported as little-endian.
      EXPECT_EQ(session[3], "Database encoding = UTF16-LE");
    }
    EXPECT_EQ(conn.Connected(), c.connectedAfter);
  }
}

TEST(InfoReport, FailedOpenGoesIntoSessionInfo) {
  TempDir dir;
  struct Case {
    std::vector<std::string> params;
    std::string message;
  } cases[] = {
      {{"DriverID=SQLite", "Database=" + dir.write("t.db", "not a database, just text\n")},
       "[DAL][Phys][SQLite] ERROR: file is encrypted or is not a database"},
      {{"DriverID=SQLite", "Database=" + dir.file("none.db"), "OpenMode=ReadOnly"},
       "[DAL][Phys][SQLite] ERROR: unable to open database file"},
      {{"DriverID=SQLite", "Database=" + keyedFile(dir), "Password=wrong"},
       "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified or DB is corrupted"},
      {{}, "[DAL][Comp][Clnt]-340. Driver ID is not defined. Set Connection.DriverName or add DriverID to your "
           "connection definition"},
  };
  for (const Case& c : cases) {
    DatabaseConnection conn;
    for (const std::string& l : c.params) conn.params().Add(l);
    std::vector<std::string> lines;
    // No case may throw. Session info holds a fixed heading and then the open's message, and the
    // connection stays closed.
    EXPECT_NO_THROW(lines = reportOf(conn));
    EXPECT_EQ(section(lines, "Session info"), (std::vector<std::string>{"Failed to connect to DBMS !", c.message}));
    EXPECT_FALSE(conn.Connected());
    // With no parameters at all, the definition section reads "Not accessible.".
    if (c.params.empty()) {
      EXPECT_EQ(section(lines, "Connection definition parameters"), std::vector<std::string>{"Not accessible."});
    }
  }
}

TEST(InfoReport, NoPasswordValueIsShown) {
  DatabaseConnection conn;
  // Every name containing "password" in any case is masked. The whole value after "=" is replaced,
  // even when it holds ";" and another pair. A bare Password gains "=*****", and Encrypt is left
  // as is.
  for (const char* l : {"DriverID=SQLite", "Password= s3cret;x=1", "NewPassword=s3cret", "password=s3cret",
                        "DbPasswordHint=s3cret", "Password", "Encrypt=aes-128"})
    conn.params().Add(l);
  // riConnDef alone yields only the definition section, so nothing connects.
  const auto lines = reportOf(conn, dbaccess::riConnDef);
  EXPECT_EQ(lines, (std::vector<std::string>{kRule, "Connection definition parameters", kRule, "DriverID=SQLite",
                                             "Password=*****", "NewPassword=*****", "password=*****",
                                             "DbPasswordHint=*****", "Password=*****", "Encrypt=aes-128"}));
}

TEST(InfoReport, KeyedDatabaseShowsItsCipher) {
  TempDir dir;
  DatabaseConnection conn;
  for (const std::string& l :
       std::vector<std::string>{"DriverID=SQLite", "Database=" + keyedFile(dir), "Password=right"})
    conn.params().Add(l);
  const auto lines = reportOf(conn);
  const auto session = section(lines, "Session info");
  ASSERT_EQ(session.size(), 6u);
  EXPECT_EQ(session[4], "Encryption mode = aes-256");
  // The password must not appear anywhere, including the parameter lines and the cipher line.
  for (const std::string& l : lines) EXPECT_EQ(l.find("right"), std::string::npos) << l;
}
