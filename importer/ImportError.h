// The CSV import's own errors: layer errors (EDALException) tagged
// "[Import]", one code per kind of fault. Every fault of the file's content
// names the line where it is.
#pragma once

#include <cstdint>
#include <string>

#include "dbaccess/DalError.h"

namespace importer {

enum ImportErrorCode {
  kFileUnreadable = 2200,
  kBadEncoding = 2201,
  kUnclosedQuote = 2202,
  kTextAfterQuote = 2203,
  kFieldCount = 2204,
  kUnknownTitle = 2205,
  kRepeatedTitle = 2206,
  kNoTitles = 2207,
  kBadSeparator = 2208,
  kTableExists = 2209,
};

inline dbaccess::DalError ImportError(ImportErrorCode code, const std::string& text) {
  return dbaccess::DalError::layer("[Import]", code, text);
}

// "Line N: " + text.
inline dbaccess::DalError LineError(ImportErrorCode code, std::int64_t line, const std::string& text) {
  return ImportError(code, "Line " + std::to_string(line) + ": " + text);
}

}  // namespace importer
