// Progress on a terminal: nothing when disabled or for short work, one line
// rewritten in place with the figures, closed by a line feed.
#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "cli/TerminalProgress.h"

namespace {

TEST(TerminalProgress, DisabledOrShortWorkPrintsNothing) {
  std::ostringstream err;
  {
    cli::TerminalProgress off(err, false, "compacting");
    EXPECT_EQ(off.control(), nullptr);
    cli::TerminalProgress quick(err, true, "re-keying");
    ASSERT_NE(quick.control(), nullptr);
    quick.control()->report(10, 10);
  }
  EXPECT_EQ(err.str(), "");
}

TEST(TerminalProgress, LongWorkRewritesOneLineAndEndsIt) {
  std::ostringstream err;
  {
    cli::TerminalProgress progress(err, true, "re-keying");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.control()->report(1, 4);
    progress.control()->report(4, 4);  // too soon after: shown at the end
  }
  EXPECT_EQ(err.str(), "\rre-keying: 1 of 4 pages (25.0%), 0 s   \rre-keying: 4 of 4 pages (100.0%), 0 s   \n");

  std::ostringstream sweep;
  {
    cli::TerminalProgress progress(sweep, true, "compacting");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.control()->tick();
  }
  EXPECT_EQ(sweep.str(), "\rcompacting: 0 s   \rcompacting: 0 s   \n");
}

}  // namespace
