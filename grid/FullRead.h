// A read that goes through every row of a result set in one go (a query
// printed to its end, an export, a search that fills the grid) runs inside
// one read transaction of the result set's connection
// (dbaccess::ReadSnapshot), so that each row comes exactly once and the
// count agrees with the rows however other connections change the file
// meanwhile. Interactive browsing keeps its short reads.
//
// Made before the result set opens, the whole result is read inside the
// snapshot. Made while it is open, what the result set holds from before
// is read again inside it (ResultSet::StartFullRead): rows read in order
// come from their one open statement, whose read already lasts as long as
// it does; a window over a table drops its held rows and counts again
// unless nothing changed the table since its index was built.
#pragma once

#include "dbaccess/ReadSnapshot.h"

namespace grid {

class ResultSet;

class FullRead {
public:
  // Raises the engine's error.
  explicit FullRead(ResultSet& resultSet);
  FullRead(const FullRead&) = delete;
  FullRead& operator=(const FullRead&) = delete;

private:
  dbaccess::ReadSnapshot m_snapshot;
};

}  // namespace grid
