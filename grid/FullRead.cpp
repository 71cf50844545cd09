/*
 * The snapshot member starts before StartFullRead runs, so the rereading happens inside it.
 */
#include "grid/FullRead.h"

#include "grid/ResultSet.h"

namespace grid {

FullRead::FullRead(ResultSet& resultSet) : m_snapshot(resultSet.Connection()) { resultSet.StartFullRead(); }

}  // namespace grid
