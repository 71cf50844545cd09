/*
 * Turns an engine or codec failure into a DalError. A codec message takes precedence and is
 * classed as an invalid user password. Otherwise the engine text is normalised and classified into
 * an error class and object name. It gets the "[DAL]" prefix unless it already names the layer,
 * and a syntax error also gets a token offset. checkEngine passes OK, ROW and DONE and raises the
 * built error for any other code.
 */
#include "dbaccess/EngineError.h"

#include <algorithm>
#include <cctype>

#include "dbaccess/CodecStatus.h"
#include "dbaccess/TextUtil.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

constexpr const char* kPrefix = "[DAL][Phys][SQLite] ERROR: ";

std::string lowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The engine text the program relies on for a result code. For code 26 this
// engine says "file is not a database"; the open command looks for
// "file is encrypted", so the older engine's wording is kept.
std::string engineText(int rc, const std::string& text) {
  // Masking with 0xff reduces an extended result code to its primary code, so every extended
  // variant of SQLITE_NOTADB gets this text.
  if ((rc & 0xff) == SQLITE_NOTADB) return "file is encrypted or is not a database";
  return text;
}

struct Classified {
  ErrorClass cls = ErrorClass::ekOther;
  std::string object;
};

Classified classify(int rc, const std::string& text) {
  const std::string low = lowerAscii(text);
  Classified c;
  // Takes the text after the first colon. It is trimmed for a missing object but not for a lock,
  // where a leading blank stays in the name.
  auto afterColon = [&](bool trim) {
    auto p = text.find(':');
    if (p == std::string::npos) return std::string();
    std::string s = text.substr(p + 1);
    return trim ? trimSpaces(s) : s;
  };
  switch (rc & 0xff) {
    case SQLITE_ERROR:
      // rfind at position 0 is a prefix test on the lower-cased text, e.g. "no such table: t1"
      // gives object "t1".
      if (low.rfind("no such", 0) == 0) {
        c.cls = ErrorClass::ekObjNotExists;
        c.object = afterColon(true);
      }
      break;
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
      c.cls = ErrorClass::ekCmdAborted;
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      c.cls = ErrorClass::ekRecordLocked;
      c.object = afterColon(false);
      break;
    case SQLITE_CONSTRAINT: {
      std::string::size_type p;
      // A NOT NULL failure keeps class ekOther but still records the text before the phrase as the
      // object.
      if ((p = low.find(" may not be null")) != std::string::npos) {
        c.object = text.substr(0, p);
      } else if (low.find("foreign key constraint failed") != std::string::npos) {
        c.cls = ErrorClass::ekFKViolated;
      } else if ((p = low.find(" is not unique")) != std::string::npos ||
                 (p = low.find(" are not unique")) != std::string::npos) {
        c.cls = ErrorClass::ekUKViolated;
        c.object = text.substr(0, p);
      } else if ((p = low.find("unique constraint failed: ")) != std::string::npos) {
        c.cls = ErrorClass::ekUKViolated;
        // 26 is the length of "unique constraint failed: ", and lowering keeps lengths, so "UNIQUE
        // constraint failed: t.a" gives object "t.a".
        c.object = text.substr(p + 26);
      } else if (low.find("primary key must be unique") != std::string::npos) {
        c.cls = ErrorClass::ekUKViolated;
      }
      break;
    }
    default:
      break;
  }
  return c;
}

// Offset of the token quoted after `near "` in a syntax error, searched in
// the statement text when the engine gave none.
int syntaxOffset(const std::string& text, const std::string& sql, int engineOffset) {
  if (text.find(": syntax error") == std::string::npos) return -1;
  // An offset the engine reported wins; the search below finds the first occurrence of the quoted
  // token in sql.
  if (engineOffset >= 0) return engineOffset;
  auto p = text.find("near \"");
  if (p == std::string::npos || sql.empty()) return -1;
  auto start = p + 6;
  auto end = text.rfind('"');
  if (end == std::string::npos || end <= start) return -1;
  auto at = sql.find(text.substr(start, end - start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

}  // namespace

DalError engineError(int rc, const std::string& rawText, const CodecFailure& codec,
                     const std::string& sql, int engineOffset) {
  if (!codec.text.empty()) {
    std::string msg = codec.text.find("[DAL]") != std::string::npos ? codec.text : kPrefix + codec.text;
    return DalError(kNativeKind, msg, codec.code, ErrorClass::ekUserPwdInvalid, {}, -1, rc);
  }
  const std::string text = engineText(rc, rawText);
  const Classified c = classify(rc, text);
  std::string msg = text.find("[DAL]") != std::string::npos ? text : kPrefix + text;
  return DalError(kNativeKind, msg, kEngineErrorCode, c.cls, c.object,
                  syntaxOffset(text, sql, engineOffset), rc);
}

DalError engineError(sqlite3* db, int rc, const std::string& sql) {
  // Without a handle only the generic text for rc is available, and no offset.
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int offset = db ? sqlite3_error_offset(db) : -1;
  return engineError(rc, text, codecFailure(db), sql, offset);
}

void checkEngine(sqlite3* db, int rc, const std::string& sql) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw engineError(db, rc, sql);
}

}  // namespace dbaccess
