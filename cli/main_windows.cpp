// marrowbase-cli's entry point on Windows; cli/main.cpp is the other
// platforms' form of it. Windows hands a program its arguments as UTF-16
// (the narrow argv would hold them in the user's code page, losing file
// names and passwords written in other scripts), so this entry point takes
// the wide arguments and passes them on as UTF-8, like every text inside the
// program. Standard output and error carry the same bytes as on Linux: UTF-8
// with line feeds (binary mode, no CR added), and a console shows them as
// UTF-8 while the command runs. Progress goes to standard error when it is a
// console.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "dbaccess/SystemText.h"

namespace {

// Puts the console's output code page back when the command ends.
class ConsoleUtf8 {
public:
  ConsoleUtf8() : m_saved(GetConsoleOutputCP()) {
    if (m_saved != 0) SetConsoleOutputCP(CP_UTF8);
  }
  ~ConsoleUtf8() {
    if (m_saved != 0) SetConsoleOutputCP(m_saved);
  }
  ConsoleUtf8(const ConsoleUtf8&) = delete;
  ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;

private:
  UINT m_saved;  // 0: no console
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(dbaccess::Utf8OfPath(std::filesystem::path(argv[i])));
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const ConsoleUtf8 console;
  const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
  const int status = cli::runCli(args, std::cout, std::cerr, errIsTerminal);
  std::cout.flush();
  return status;
}
