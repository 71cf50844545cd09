// marrowbase-cli: a command-line companion over the same layers as the
// window. runCli does all the work so that tests can call it in-process.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/SecretText.h"

namespace dbaccess {
class DatabaseConnection;
}

namespace cli {

// What a command gets: the connection set up from the options, its own
// arguments, the two output streams and the password options' text.
struct CommandContext {
  dbaccess::DatabaseConnection& connection;
  std::vector<std::string> args;
  std::ostream& out;
  std::ostream& err;
  std::string databasePath;
  crypto::SecretText password;  // from --password / --password-env, for the sweep
  bool errIsTerminal = false;  // long work shows its progress on err
};

// A command returns the exit status; a usage error throws UsageError.
using Command = std::function<int(CommandContext&)>;

struct UsageError {
  std::string what;
};

// A value on one line of output: backslash, tab, line feed and carriage
// return as "\\", "\t", "\n" and "\r".
std::string escaped(const std::string& text);
// The same, appended to out.
void appendEscaped(std::string& out, std::string_view text);

// The table of commands by name.
const std::map<std::string, Command>& Commands();

// Runs the companion with argv-style arguments (argv[0] is the program).
// errIsTerminal: err is a terminal, where long work shows its progress.
int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

}  // namespace cli
