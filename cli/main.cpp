#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/Cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return cli::runCli(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
