#include "dbaccess/InfoReport.h"

#include <exception>

#include "dbaccess/BusyCursor.h"
#include "dbaccess/CodecStatus.h"
#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/QuickQuery.h"
#include "dbaccess/TextUtil.h"

#ifndef MB_DAL_VERSION
#define MB_DAL_VERSION "1.0"
#endif

namespace dbaccess {
namespace {

const std::string kRule(32, '=');
constexpr const char* kPasswordMask = "*****";
constexpr std::size_t kOptionsWidth = 50;

// The engine-loading log, written once per process when the engine is first
// initialised; the engine is linked in, so only its initialisation can fail.
struct ClientLoad {
  std::vector<std::string> log;
  std::string error;
};

const ClientLoad& clientLoad() {
  static const ClientLoad load = [] {
    ClientLoad l;
    l.log.push_back("Loading driver SQLite ...");
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) {
      l.error = sqlite3_errstr(rc);
      l.log.push_back("  Error: " + l.error);
    }
    return l;
  }();
  return load;
}

std::string toolText() {
#if defined(__clang__)
  return std::string("Clang ") + __clang_version__;
#elif defined(__GNUC__)
  return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
  return "MSVC " + std::to_string(_MSC_FULL_VER);
#else
  return "C++ compiler";
#endif
}

std::string platformText() {
#if defined(_WIN32)
  const char* os = "Windows";
#elif defined(__APPLE__)
  const char* os = "macOS";
#elif defined(__linux__)
  const char* os = "Linux";
#else
  const char* os = "Unix";
#endif
  return std::string(os) + " " + std::to_string(sizeof(void*) * 8) + " bit";
}

#define MB_STRINGIFY2(x) #x
#define MB_STRINGIFY(x) MB_STRINGIFY2(x)

// The switches this layer is compiled with that change what it does.
std::string definesText() {
  std::vector<std::string> d;
#ifdef NDEBUG
  d.push_back("NDEBUG");
#endif
#ifdef SQLITE_ENABLE_COLUMN_METADATA
  d.push_back("SQLITE_ENABLE_COLUMN_METADATA");
#endif
#ifdef SQLITE_TEMP_STORE
  d.push_back("SQLITE_TEMP_STORE=" MB_STRINGIFY(SQLITE_TEMP_STORE));
#endif
#ifdef SQLITE_THREADSAFE
  d.push_back("SQLITE_THREADSAFE=" MB_STRINGIFY(SQLITE_THREADSAFE));
#endif
  std::string s;
  for (std::size_t i = 0; i < d.size(); ++i) s += (i ? ";" : "") + d[i];
  return s;
}

// Every compile option followed by ";", the last ";" removed; before an
// option that would take the running line past 50 characters (its ";"
// counted), CR LF and two blanks start a new line and the count restarts.
// The first option of a line always stays on it, however long.
std::string compileOptionsText() {
  std::string s;
  std::size_t running = 0;
  for (int i = 0; const char* opt = sqlite3_compileoption_get(i); ++i) {
    const std::size_t len = std::char_traits<char>::length(opt) + 1;
    if (running > 0 && running + len > kOptionsWidth) {
      s += "\r\n  ";
      running = 0;
    }
    s += opt;
    s += ';';
    running += len;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// The first column of the one-row PRAGMA sql as text; false on any failure.
bool pragmaText(sqlite3* db, const char* sql, std::string& out) {
  try {
    auto rows = QueryRows(db, sql, {0}, 1);
    if (rows.empty()) return false;
    out = std::move(rows[0][0]);
    return true;
  } catch (const DalError&) {
    return false;
  }
}

std::string encodingText(sqlite3* db) {
  std::string enc;
  if (!pragmaText(db, "PRAGMA encoding", enc)) return "<unknown>";
  if (enc == "UTF-8") return "UTF8";
  if (enc == "UTF-16le") return "UTF16-LE";
  if (enc == "UTF-16be") return "UTF16-BE";
  if (enc == "UTF-16") return "UTF16";
  return "<unknown>";
}

std::string cacheSizeText(sqlite3* db) {
  std::string size;
  return pragmaText(db, "PRAGMA main.cache_size", size) ? size : "-1";
}

// Collects a section: its three heading lines, its own lines, and
// "Not accessible." when it added none.
class Section {
public:
  Section(std::vector<std::string>& list, const char* title) : m_list(list) {
    m_list.insert(m_list.end(), {kRule, title, kRule});
    m_start = m_list.size();
  }
  ~Section() {
    if (m_list.size() == m_start) m_list.push_back("Not accessible.");
  }
  void line(std::string text) { m_list.push_back(std::move(text)); }
  void item(const std::string& name, const std::string& value) { m_list.push_back(name + " = " + value); }

private:
  std::vector<std::string>& m_list;
  std::size_t m_start;
};

// One parameter line as key "=" value; any key holding PASSWORD (upper-cased)
// shows the mask whatever its value.
std::string parameterLine(std::string_view stored) {
  const auto eq = stored.find('=');
  const std::string_view key = stored.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? std::string_view() : stored.substr(eq + 1);
  const bool secret = upperAscii(key).find("PASSWORD") != std::string::npos;
  std::string line(key);
  line += '=';
  line += secret ? std::string_view(kPasswordMask) : value;
  return line;
}

}  // namespace

ReportStatus GetInfoReport(DatabaseConnection& conn, std::vector<std::string>& list, ReportItems items) {
  BusyCursor busy;
  list.clear();
  ReportStatus status = 0;

  bool openedHere = false;
  bool connectFailed = false;
  std::string connectError;
  if ((items & riTryConnect) && !conn.Connected()) {
    try {
      conn.Open();
      openedHere = true;
    } catch (const DalError& e) {
      connectFailed = true;
      connectError = e.message();
    } catch (const std::exception& e) {
      connectFailed = true;
      connectError = e.what();
    }
  }
  struct CloseOnExit {
    DatabaseConnection& c;
    bool close;
    ~CloseOnExit() {
      if (close) c.Close();
    }
  } closeOnExit{conn, openedHere && !(items & riKeepConnected)};

  if (items & riConnDef) {
    Section s(list, "Connection definition parameters");
    for (const std::string_view l : conn.params().Lines()) s.line(parameterLine(l));
  }
  if (items & riDAL) {
    Section s(list, "DAL info");
    s.item("Tool", toolText());
    s.item("DAL", MB_DAL_VERSION);
    s.item("Platform", platformText());
    s.item("Defines", definesText());
  }
  const ClientLoad& load = clientLoad();
  if (!load.error.empty()) status |= rsClientError;
  if (items & riClient) {
    Section s(list, "Client info");
    if (items & riClientLog)
      for (const std::string& l : load.log) s.line(l);
    if (!load.error.empty()) {
      s.line("Failed to load DBMS client !");
      if (!(items & riClientLog) || load.log.back().find(load.error) == std::string::npos) s.line(load.error);
    } else {
      s.item("DLL", "<sqlite3 statically linked>");
      s.item("Client version", sqlite3_libversion());
      s.item("Compile options", compileOptionsText());
    }
  }
  if (connectFailed) status |= rsSessionError;
  if (items & riSession) {
    Section s(list, "Session info");
    if (connectFailed) {
      s.line("Failed to connect to DBMS !");
      s.line(connectError);
    } else if (!conn.Connected()) {
      s.line("Not connected to DBMS.");
    } else {
      // riSessionHints: the version check compares the engine's major version
      // with the server's; the engine is the server, so it never warns.
      sqlite3* db = conn.rawHandle();
      s.item("Current catalog", "");
      s.item("Current schema", "");
      s.item("Total changes", std::to_string(sqlite3_total_changes(db)));
      s.item("Database encoding", encodingText(db));
      s.item("Encryption mode", encryptionMode(db));
      s.item("Cache size", cacheSizeText(db));
    }
  }
  return status;
}

}  // namespace dbaccess
