// Running one short statement of the layer's own (a setting PRAGMA, a
// schema query, a report line) on a connection handle. The busy timeout is
// set to 0 first: a file another connection holds locked fails at once
// instead of waiting. Every value is copied out of the engine as text.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

struct sqlite3;

namespace dbaccess {

inline constexpr std::size_t kAllRows = std::numeric_limits<std::size_t>::max();

// Prepares sql on db, binds values as texts to its parameters ?1, ?2, ... in
// order, and steps it until it is done or maxRows rows have been read;
// returns the texts of the columns cols of each row read (NULL reads as "").
// With no columns and maxRows 1 it runs a statement for its effect and steps
// it once. A text holding no statement gives no rows. Raises the engine's
// error, with sql, when the prepare or a step fails.
std::vector<std::vector<std::string>> QueryRows(sqlite3* db, const std::string& sql,
                                                std::initializer_list<int> cols,
                                                std::size_t maxRows = kAllRows,
                                                const std::vector<std::string>& values = {});

}  // namespace dbaccess
