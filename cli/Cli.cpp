#include "cli/Cli.h"

#include <cstdlib>
#include <exception>
#include <ostream>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: marrowbase-cli [OPTIONS] DATABASE COMMAND [ARGS...]\n"
    "options:\n"
    "  --param KEY=VALUE         add a connection parameter line (repeatable)\n"
    "  --password TEXT           Password=TEXT\n"
    "  --password-env NAME       Password= the value of environment variable NAME\n"
    "  --new-password TEXT       NewPassword=TEXT\n"
    "  --new-password-env NAME   NewPassword= the value of NAME\n"
    "  --encrypt NAME            Encrypt=NAME\n"
    "commands:\n"
    "  open\n"
    "  tables [--scope my|system|all|none] [--kinds LIST]\n"
    "  fields TABLE\n"
    "  report\n"
    "  exec SQL\n"
    "  query SQL [--display]\n"
    "  columns SQL\n"
    "  sweep\n"
    "  export SQL FILE            FILE ending in .xls or .xlsx\n"
    "  edit SQL ROW NAME=TEXT...\n"
    "  insert SQL NAME=TEXT...\n"
    "  delete SQL ROW\n";

std::string envValue(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

struct Parsed {
  std::vector<std::string> lines;
  std::string database;
  std::string command;
  std::vector<std::string> args;
  std::string password;
};

Parsed parseArgs(const std::vector<std::string>& argv) {
  Parsed p;
  std::size_t i = 1;
  auto next = [&](const std::string& opt) -> std::string {
    if (i + 1 >= argv.size()) throw UsageError{opt + " needs a value"};
    return argv[++i];
  };
  for (; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.rfind("--", 0) != 0) break;
    if (a == "--param") p.lines.push_back(next(a));
    else if (a == "--password") p.lines.push_back("Password=" + (p.password = next(a)));
    else if (a == "--password-env") p.lines.push_back("Password=" + (p.password = envValue(next(a))));
    else if (a == "--new-password") p.lines.push_back("NewPassword=" + next(a));
    else if (a == "--new-password-env") p.lines.push_back("NewPassword=" + envValue(next(a)));
    else if (a == "--encrypt") p.lines.push_back("Encrypt=" + next(a));
    else throw UsageError{"unknown option " + a};
  }
  if (i + 1 >= argv.size()) throw UsageError{"DATABASE and COMMAND are required"};
  p.database = argv[i];
  p.command = argv[i + 1];
  p.args.assign(argv.begin() + static_cast<long>(i) + 2, argv.end());
  return p;
}

}  // namespace

int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
  try {
    Parsed p = parseArgs(argv);
    auto cmd = Commands().find(p.command);
    if (cmd == Commands().end()) throw UsageError{"unknown command " + p.command};
    dbaccess::DatabaseConnection conn;
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=" + p.database);
    for (const std::string& l : p.lines) conn.params().Add(l);
    CommandContext ctx{conn, p.args, out, err, p.database, p.password, errIsTerminal};
    return cmd->second(ctx);
  } catch (const UsageError& u) {
    err << "marrowbase-cli: " << u.what << "\n" << kUsage;
    return 2;
  } catch (const dbaccess::DalError& e) {
    err << e.kindName() << ": " << e.message() << "\n";
    return 1;
  } catch (const std::bad_alloc& e) {
    err << "EOutOfMemory: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "Exception: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace cli
