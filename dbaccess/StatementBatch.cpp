/*
 * Runs the statements of one text in turn. Reset stores the text as UTF-8 and UTF-16. PrepareNext
 * prepares the next statement from the saved UTF-16 position and checks its named parameters;
 * Execute then binds and steps it, and Step steps it further. The first statement's handle lives
 * in m_first and later ones in m_later, with m_current pointing at whichever runs. m_index counts
 * the statements reached and m_pos marks where the next search begins.
 */
#include "dbaccess/StatementBatch.h"

#include "dbaccess/CodecStatus.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

constexpr int kUnknownTypeCode = 335;

// Bytes of UTF-8 that the UTF-16 units [0, end) of t make.
int utf8Length(const std::u16string& t, std::size_t end) {
  // Counts by UTF-16 unit: u"aé€" gives 1 + 2 + 3 = 6. A high surrogate with a unit after it
  // counts 4 and takes that unit too, while one at the very end counts 3.
  int n = 0;
  for (std::size_t i = 0; i < end && i < t.size(); ++i) {
    const char16_t c = t[i];
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size()) {
      n += 4;
      ++i;
    } else n += 3;
  }
  return n;
}

}  // namespace

void StatementBatch::Reset(sqlite3* db, const std::string& preprocessedText) {
  Release();
  m_db = db;
  // The UTF-8 copy is what errors report offsets against.
  m_utf8Text = preprocessedText;
  m_text = ToUtf16(preprocessedText);
}

void StatementBatch::Release() noexcept {
  // m_current only points into m_first or m_later, so it is cleared before they are finalized.
  m_current = nullptr;
  m_later.reset();
  m_first.reset();
  m_firstEnd = 0;
  m_currentStart = m_pos = 0;
  m_index = -1;
  m_db = nullptr;
}

void StatementBatch::Rewind() noexcept {
  // ResetCurrent acts through m_current, so it must run before m_current is cleared. m_first and
  // m_firstEnd survive, so the next PrepareNext reuses the first statement.
  ResetCurrent();
  m_current = nullptr;
  m_later.reset();
  m_currentStart = m_pos = 0;
  m_index = -1;
}

void StatementBatch::ResetCurrent() noexcept {
  if (!m_current) return;
  sqlite3_reset(m_current);
  sqlite3_clear_bindings(m_current);
}

std::size_t StatementBatch::skipBlanks(std::size_t from) const noexcept {
  while (from < m_text.size() && m_text[from] <= u' ') ++from;
  return from;
}

bool StatementBatch::HasMore() const noexcept { return skipBlanks(m_pos) < m_text.size(); }

std::string StatementBatch::CurrentText() const {
  const char* sql = m_current ? sqlite3_sql(m_current) : nullptr;
  return sql ? std::string(sql) : std::string();
}

DalError StatementBatch::errorFor(int rc) const {
  int offset = m_db ? sqlite3_error_offset(m_db) : -1;
  // The engine's offset is taken relative to the current statement's start. The UTF-8 length of
  // the text before it is added to make it an offset into the whole text, and -1 stays -1.
  if (offset >= 0) offset += utf8Length(m_text, m_currentStart);
  return engineError(rc, m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc), codecFailure(m_db), m_utf8Text,
                     offset);
}

// Prepares the first statement at or after from into `into`, passing over
// blanks and empty statements; end receives the index after it.
bool StatementBatch::prepareAt(std::size_t from, StmtHandle& into, std::size_t& end) {
  into.reset();
  for (std::size_t at = skipBlanks(from); at < m_text.size(); at = skipBlanks(at)) {
    m_currentStart = at;
    // A zero timeout makes a locked database fail at once rather than wait.
    sqlite3_busy_timeout(m_db, 0);
    // The length is given in bytes, two per UTF-16 unit.
    const auto bytes = static_cast<int>((m_text.size() - at) * sizeof(char16_t));
    sqlite3_stmt* raw = nullptr;
    const void* tail = nullptr;
    int rc = sqlite3_prepare16_v2(m_db, m_text.data() + at, bytes, &raw, &tail);
    into.reset(raw);
    // A schema change answered once is prepared a second time; a second failure raises.
    if (rc == SQLITE_SCHEMA) {
      raw = nullptr;
      rc = sqlite3_prepare16_v2(m_db, m_text.data() + at, bytes, &raw, &tail);
      into.reset(raw);
    }
    if (rc != SQLITE_OK) throw errorFor(rc);
    const std::size_t next = tail ? static_cast<std::size_t>(static_cast<const char16_t*>(tail) - m_text.data())
                                  : m_text.size();
    // A null handle with success means the span held only comments or a lone ";", so the loop
    // moves on past it.
    if (into) {
      end = next;
      return true;
    }
    if (next <= at) break;  // nothing consumed: the rest is no statement
    at = next;
  }
  end = m_text.size();
  return false;
}

bool StatementBatch::PrepareNext(const CommandParams& params) {
  ResetCurrent();
  m_current = nullptr;
  m_later.reset();
  bool found = false;
  // After Rewind the kept first statement is reused from m_firstEnd. Before any statement, the
  // first is prepared from offset 0. Past the first, the search starts at m_pos, which is read as
  // the start and then overwritten as the end.
  if (m_index < 0 && m_first) {
    m_pos = m_firstEnd;
    found = true;
  } else if (m_index < 0) {
    found = prepareAt(0, m_first, m_firstEnd);
    m_pos = m_firstEnd;
  } else {
    found = prepareAt(m_pos, m_later, m_pos);
  }
  if (!found) {
    // Moving m_pos to the end makes HasMore give false.
    m_pos = m_text.size();
    return false;
  }
  ++m_index;
  m_current = m_index == 0 ? m_first.get() : m_later.get();
  try {
    checkParams(params);
  } catch (...) {
    m_current = nullptr;
    if (m_index == 0) m_first.reset();
    else m_later.reset();
    throw;
  }
  return true;
}

void StatementBatch::checkParams(const CommandParams& params) {
  const int n = sqlite3_bind_parameter_count(m_current);
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(m_current, i);
    // Only ":" markers are looked up, by the name after the ":". Other markers are passed over.
    if (!name || name[0] != ':') continue;
    const CommandParam* p = params.FindParam(name + 1);
    // A parameter that is missing passes here and is left unbound by Execute. Only a found one
    // with no known type fails.
    if (p && p->DataType == ParamType::ptUnknown)
      throw DalError::layer(kTagEngine, kUnknownTypeCode,
                            "Parameter [" + p->Name +
                                "] data type is unknown. Hint: specify Param.DataType or assign Param value "
                                "before Prepare/Execute call");
  }
}

bool StatementBatch::Execute(const CommandParams& params) {
  // Resetting first lets Execute rerun a statement already stepped. Clearing leaves markers
  // without a matching parameter as NULL.
  sqlite3_reset(m_current);
  sqlite3_clear_bindings(m_current);
  const int n = sqlite3_bind_parameter_count(m_current);
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(m_current, i);
    const CommandParam* p = name && name[0] == ':' ? params.FindParam(name + 1) : nullptr;
    if (!p) continue;
    const int rc = bindParam(m_current, i, *p);
    if (rc != SQLITE_OK) throw errorFor(rc);
  }
  return stepChecked();
}

bool StatementBatch::Step() { return stepChecked(); }

bool StatementBatch::stepChecked() {
  sqlite3_busy_timeout(m_db, 0);
  const int rc = sqlite3_step(m_current);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const int reset = sqlite3_reset(m_current);
  // The reset's code is used when it reports an error, and the step's code otherwise.
  throw errorFor(reset != SQLITE_OK ? reset : rc);
}

}  // namespace dbaccess
