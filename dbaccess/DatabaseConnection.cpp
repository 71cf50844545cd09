#include "dbaccess/DatabaseConnection.h"

#include <mutex>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/DalError.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/Keying.h"
#include "dbaccess/PathExpand.h"
#include "dbaccess/QuickQuery.h"
#include "dbaccess/SqlFunctions.h"
#include "dbaccess/TextUtil.h"
#include "dbaccess/WorkControl.h"

namespace dbaccess {
namespace {

// The long work's hold on a connection being opened: attached from the
// engine's open on, and for a re-key in the open sequence the codec's page
// counts go to the control. The progress sink ends with the open; the
// attachment ends with it too unless the open succeeded (keep()).
class WorkAttachment {
public:
  WorkAttachment(WorkControl* control, sqlite3* db) noexcept : m_control(control), m_gate(control) {
    if (!m_control) return;
    m_control->attach(db);
    CodecSetRekeyProgress(&WorkAttachment::onPages, m_control);
  }
  ~WorkAttachment() {
    if (!m_control) return;
    CodecSetRekeyProgress(nullptr, nullptr);
    if (!m_kept) m_control->detach();
  }
  WorkAttachment(const WorkAttachment&) = delete;
  WorkAttachment& operator=(const WorkAttachment&) = delete;
  void keep() noexcept { m_kept = true; }

private:
  static void onPages(void* control, unsigned int done, unsigned int total) {
    static_cast<WorkControl*>(control)->report(done, total);
  }
  WorkControl* m_control;
  // A re-key asks the control before its commit.
  FinishingGate m_gate;
  bool m_kept = false;
};

constexpr int kNoDriverCode = 340;
constexpr const char* kNoDriverText =
    "Driver ID is not defined. Set Connection.DriverName or add DriverID to your connection "
    "definition";
constexpr int kNoDefinitionCode = 254;

// Shared-cache mode is enabled for the whole process, once, before the first
// connection opens (the switch only affects connections opened after it;
// call_once makes the first construction on any thread the one that sets it).
//
// Threading: the engine is built multi-threaded (SQLITE_THREADSAFE=2): a
// connection and its statements are used by one thread at a time, which the
// window keeps by running the sweep and the re-key on their own connections.
// Two connections in this process to the same file share one page cache
// and therefore one codec context: the key given to one is the key of both,
// and a re-key through one re-keys the pages the other reads. The engine
// locks the shared cache itself; keying is serialised by the codec's attach
// lock (see Keying.h).
void enableSharedCacheOnce() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_enable_shared_cache(1); });
}

int openFlags(const Params& p) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (p.Present("OpenMode")) {
    const std::string mode = p.Value("OpenMode");
    if (equalsNoCase(mode, "ReadWrite")) flags = SQLITE_OPEN_READWRITE;
    else if (equalsNoCase(mode, "ReadOnly")) flags = SQLITE_OPEN_READONLY;
  }
  if (p.Present("SharedCache")) {
    const std::string shared = p.Value("SharedCache");
    if (equalsNoCase(shared, "True")) flags |= SQLITE_OPEN_SHAREDCACHE;
    else if (equalsNoCase(shared, "False")) flags |= SQLITE_OPEN_PRIVATECACHE;
  }
  return flags;
}

// The encoding statement of step 6, or empty.
std::string encodingPragma(const Params& p) {
  if (!p.Present("OpenMode")) return {};
  const std::string mode = p.Value("OpenMode");
  if (equalsNoCase(mode, "CreateUTF16")) return "PRAGMA encoding = \"UTF-16\"";
  if (equalsNoCase(mode, "ReadWrite") || equalsNoCase(mode, "ReadOnly")) return {};
  return "PRAGMA encoding = \"UTF-8\"";  // CreateUTF8 and unknown modes
}

// The PRAGMA statements of steps 7 to 12, values taken as written.
std::vector<std::string> settingPragmas(const Params& p) {
  std::vector<std::string> sql = {
      "PRAGMA cache_size = " + p.ValueOr("CacheSize", "10000"),
      "PRAGMA locking_mode = " + p.ValueOr("LockingMode", "Exclusive"),
      "PRAGMA synchronous = " + p.ValueOr("Synchronous", "Off"),
  };
  if (sqlite3_libversion_number() >= 3007000)
    sql.push_back("PRAGMA journal_mode = " + p.ValueOr("JournalMode", "Delete"));
  if (sqlite3_libversion_number() >= 3006019)
    sql.push_back("PRAGMA foreign_keys = " + p.ValueOr("ForeignKeys", "On"));
  const std::string advanced = p.Value("SQLiteAdvanced");
  std::size_t start = 0;
  while (start <= advanced.size() && !advanced.empty()) {
    auto semi = advanced.find(';', start);
    std::string item = trimSpaces(advanced.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (!item.empty()) sql.push_back("PRAGMA " + ExpandPathRefs(item));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return sql;
}

void stepOnce(sqlite3* db, const std::string& sql) { QueryRows(db, sql, {}, 1); }

}  // namespace

DatabaseConnection::DatabaseConnection() {
  enableSharedCacheOnce();
  m_params.setChangeHook([this] { Close(); });
}

DatabaseConnection::~DatabaseConnection() { Close(); }

void DatabaseConnection::SetConnectionString(const std::string& text) {
  Close();
  m_params.Clear();
  if (trimView(text).empty()) return;  // no copy: the text may hold a password
  if (text.find('=') == std::string::npos)
    throw DalError::layer(kTagConnection, kNoDefinitionCode,
                          "Connection definition [" + trimSpaces(text) + "] is not found");
  ParseConnectionString(text, m_params);
}

std::string DatabaseConnection::ConnectionString() const { return JoinConnectionString(m_params); }

void DatabaseConnection::SetConnected(bool on) {
  if (on) Open();
  else Close();
}

void DatabaseConnection::Open() {
  if (m_db) return;
  // Whatever happens, no NewPassword line is left, so that the same list
  // does not re-key again; a successful re-key to a value makes it the
  // Password. m_db is still null here, so the change hook closes nothing.
  const bool rekey = m_params.Present("NewPassword");
  const crypto::SecretText newPassword = m_params.SecretValue("NewPassword");
  try {
    openSequence();
  } catch (...) {
    m_params.Remove("NewPassword");
    m_db.reset();
    throw;
  }
  DbHandle opened = std::move(m_db);
  if (rekey && !trimView(newPassword.view()).empty())
    m_params.SetValue("Password", EncodedValue(newPassword.view()).view());
  m_params.Remove("NewPassword");
  m_db = std::move(opened);
}

void DatabaseConnection::openSequence() {
  if (!m_params.HasValue("DriverID"))
    throw DalError::layer(kTagConnection, kNoDriverCode, kNoDriverText);

  const std::string file = DatabaseFileOf(m_params);

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, openFlags(m_params), nullptr);
  DbHandle db(raw);  // owned before the result is looked at
  if (rc != SQLITE_OK) throw engineError(db.get(), rc);
  // Declared after db: a failed open detaches before the handle closes.
  WorkAttachment work(m_work, db.get());
  sqlite3_extended_result_codes(db.get(), 1);
  RegisterLayerFunctions(db.get());

  if (m_params.HasValue("Password")) ApplyPassword(db.get(), m_params);

  const std::string encoding = encodingPragma(m_params);
  if (!encoding.empty()) stepOnce(db.get(), encoding);
  for (const std::string& sql : settingPragmas(m_params)) stepOnce(db.get(), sql);

  if (m_params.Present("NewPassword")) ApplyNewPassword(db.get(), m_params);

  m_defaultCatalog = m_params.ValueOr("MetaDefCatalog", "MAIN");
  m_fieldCache.clear();
  m_db = std::move(db);
  work.keep();  // detached by Close()
}

void DatabaseConnection::Close() noexcept {
  if (!m_db) return;
  auto listeners = m_closeListeners;
  for (auto& l : listeners) {
    try {
      l.second();
    } catch (...) {
      // A bound object that fails to close must not keep the handle open.
    }
  }
  m_fieldCache.clear();
  if (m_work) m_work->detach();
  m_db.reset();
}

sqlite3* DatabaseConnection::handle() {
  Open();
  return m_db.get();
}

int DatabaseConnection::addCloseListener(std::function<void()> onClose) {
  m_closeListeners.emplace_back(m_nextToken, std::move(onClose));
  return m_nextToken++;
}

void DatabaseConnection::removeCloseListener(int token) {
  std::erase_if(m_closeListeners, [&](const auto& l) { return l.first == token; });
}

int DatabaseConnection::ChangedRows() const noexcept { return m_db ? sqlite3_changes(m_db.get()) : 0; }

std::int64_t DatabaseConnection::LastInsertRowid() const noexcept {
  return m_db ? sqlite3_last_insert_rowid(m_db.get()) : 0;
}

void DatabaseConnection::runOnce(const std::string& sql) { stepOnce(handle(), sql); }

}  // namespace dbaccess
