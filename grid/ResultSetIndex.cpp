// The position index of a result held as a window over its table
// (TableWindow.h, PositionIndex.h): built by the result set, not by the
// window, because the build runs through the long-work runner, whose
// event-loop turns may close or reopen the result set; the window is then
// gone, and nothing of it may be touched again.
#include <atomic>
#include <chrono>

#include "dbaccess/BusyCursor.h"
#include "dbaccess/ReadSnapshot.h"
#include "dbaccess/WorkControl.h"
#include "grid/PositionIndex.h"
#include "grid/ResultSet.h"
#include "grid/TableWindow.h"

namespace grid {
namespace {

std::atomic<int> g_indexStepMs{ResultSet::DefaultIndexStepMs};

}  // namespace

void ResultSet::SetIndexStepMs(int ms) noexcept { g_indexStepMs.store(ms, std::memory_order_relaxed); }

// The build counts as done only when it completed: one stopped between
// slices (a rollback, the result set closed or reopened meanwhile) or asked
// for again inside a build raises WorkCancelled. The walk runs inside one
// read transaction, so that its steps count one state of the table
// whatever another connection commits between them.
void ResultSet::runIndexBuild() {
  PositionIndex* index = m_source->Index();
  if (index->Building()) throw dbaccess::WorkCancelled();
  const dbaccess::ReadSnapshot snapshot(m_connection);
  const RowSource* source = m_source.get();
  const std::uint64_t generation = m_generation;
  auto same = [&] { return m_active && m_source.get() == source && m_generation == generation; };
  const std::uint64_t completed = index->Completed();
  m_source->StartIndexBuild();
  const std::chrono::milliseconds budget(g_indexStepMs.load(std::memory_order_relaxed));
  const std::function<bool()> step = [&] { return same() && index->Step(budget); };
  const std::function<std::int64_t()> counted = [&] { return same() ? index->Counted() : 0; };
  bool finished = true;
  if (m_runner) {
    finished = m_runner(step, counted);
  } else {
    dbaccess::BusyCursor busy;
    while (step()) {
    }
  }
  if (!same()) throw dbaccess::WorkCancelled();
  if (!finished || index->Completed() == completed) {
    index->Abort();
    throw dbaccess::WorkCancelled();
  }
  m_source->MarkIndexCurrent();
}

void ResultSet::StartFullRead() {
  auto* window = m_active ? dynamic_cast<TableWindow*>(m_source.get()) : nullptr;
  if (!window) return;
  m_cachedRow = -1;
  window->Restart(window->Index()->Ready() && window->IndexCurrent());
}

void ResultSet::ensureIndex() {
  PositionIndex* index = m_source ? m_source->Index() : nullptr;
  if (!index || index->Ready()) return;
  runIndexBuild();
  m_source->IndexBuilt();
}

}  // namespace grid
