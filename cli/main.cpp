// marrowbase-cli's entry point on Linux and other POSIX systems (the
// arguments are UTF-8 already; progress goes to standard error when it is a
// terminal). cli/main_windows.cpp is the Windows form.
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/Cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return cli::runCli(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
