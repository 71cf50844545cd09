// Runs marrowbase-cli in-process and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace testsupport {

struct CliRun {
  int rc;
  std::string out, err;
};

// args without the program name.
inline CliRun runCli(std::vector<std::string> args) {
  args.insert(args.begin(), "marrowbase-cli");
  std::ostringstream out, err;
  int rc = cli::runCli(args, out, err);
  return {rc, out.str(), err.str()};
}

}  // namespace testsupport
