// Watching a save from the thread that runs it: while a SaveWatch lives on
// a thread, the writers on that thread report the cells written so far,
// and the watch may stop them. A stopped save raises EOleException
// "The save was cancelled" from the writer; the file being written is then
// removed and the target left as it was (ReplacingFile.h). Without a watch
// a save runs to its end.
#pragma once

#include <cstdint>
#include <functional>

namespace exporter {

inline constexpr const char kSaveCancelledText[] = "The save was cancelled";

class SaveWatch {
public:
  // onProgress(done, total) is called every few thousand cells; false stops
  // the save.
  explicit SaveWatch(std::function<bool(std::uint64_t done, std::uint64_t total)> onProgress);
  ~SaveWatch();
  SaveWatch(const SaveWatch&) = delete;
  SaveWatch& operator=(const SaveWatch&) = delete;

  // For the writers: one more cell of total written.
  static void Cell(std::uint64_t total);

private:
  std::function<bool(std::uint64_t, std::uint64_t)> m_onProgress;
  std::uint64_t m_done = 0;
  SaveWatch* m_outer;
};

}  // namespace exporter
