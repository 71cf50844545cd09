// How object and column names are written into lists and SQL text: a plain
// identifier that is not a keyword stays as it is; anything else is quoted.
#pragma once

#include <string>

namespace dbaccess {

// The engine's keywords that force quoting (ASCII letter case ignored).
bool IsSqlKeyword(const std::string& word);

// A first character A-Z, a-z or "_", further ones also 0-9, "#" or "$".
bool IsPlainIdentifier(const std::string& name);

// Encodes an object or column name for a list. A name already written as a
// well-formed quoted identifier ("..." with inner quotes doubled, [...]
// without "]" inside, or `...` with inner back-quotes doubled) stays as it
// is; a plain identifier that is no keyword stays as it is; anything else is
// enclosed in the first of double quotes, square brackets, back-quotes whose
// characters it does not hold, and in double quotes with inner quotes doubled
// when it holds all three.
std::string EncodeObjectName(const std::string& name);

// The name with its catalog ("catalog.name"); the catalog is dropped when it
// is empty, "*" or equal to defaultCatalog.
std::string EncodeFullName(const std::string& catalog, const std::string& name,
                           const std::string& defaultCatalog);

// A name as a double-quoted SQL identifier, inner double quotes doubled.
std::string QuoteIdentifier(const std::string& name);

// A name (as the engine holds it, quotes removed) as generated SQL writes
// it: as it is when it is a plain identifier and no keyword, else through
// QuoteIdentifier. Unlike the listing's encoding, a name that only looks
// quoted ("[t]") is quoted, never taken for the quoted form of another.
std::string SqlName(const std::string& name);
// The same with its database before it ("main.t") when schema is not empty.
std::string SqlName(const std::string& schema, const std::string& name);

// A text as a single-quoted SQL literal, inner single quotes doubled.
std::string QuoteLiteral(const std::string& text);

// A listed name split back into its parts, quotes removed.
struct ParsedName {
  std::string catalog;
  std::string name;
  bool nameQuoted = false;
};
ParsedName ParseObjectName(const std::string& text);

}  // namespace dbaccess
