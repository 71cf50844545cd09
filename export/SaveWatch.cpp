/*
 * Keeps the watches alive on a thread as a stack linked through m_outer: each construction pushes
 * and each destruction pops, so watches on one thread must be destroyed in reverse order.
 */
#include "export/SaveWatch.h"

#include "export/OleError.h"

namespace exporter {
namespace {

thread_local SaveWatch* t_current = nullptr;
constexpr std::uint64_t kReportEvery = 4096;

}  // namespace

SaveWatch::SaveWatch(std::function<bool(std::uint64_t, std::uint64_t)> onProgress)
    : m_onProgress(std::move(onProgress)), m_outer(t_current) {
  t_current = this;
}

SaveWatch::~SaveWatch() { t_current = m_outer; }

void SaveWatch::Cell(std::uint64_t total) {
  SaveWatch* watch = t_current;
  if (!watch) return;
  // Only the innermost watch counts; its callback sees done at 4096, 8192 and so on.
  if (++watch->m_done % kReportEvery == 0 && !watch->m_onProgress(watch->m_done, total))
    throw OleError::raised(kSaveCancelledText);
}

}  // namespace exporter
