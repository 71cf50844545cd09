/*
 * Turns a command line into a run of one named command. parseArgs collects leading options as
 * connection parameter lines, then reads the database and command names. runCli builds a SQLite
 * DatabaseConnection from those lines, looks the command up in Commands() and hands it a
 * CommandContext holding the connection, arguments, streams and password. Every error is turned
 * into a message on err and an exit code: 2 for usage errors (followed by kUsage), 1 for the rest.
 */
#include "cli/Cli.h"

#include <exception>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/Params.h"
#include "dbaccess/SystemText.h"

namespace cli {
namespace {

// Printed in full after the message of every UsageError.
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
    "  schema TABLE\n"
    "  report\n"
    "  exec SQL\n"
    "  query SQL [--display]\n"
    "  columns SQL\n"
    "  sweep\n"
    "  export SQL FILE            FILE ending in .xls, .xlsx or .csv\n"
    "  edit SQL ROW NAME=TEXT...\n"
    "  insert SQL NAME=TEXT...\n"
    "  delete SQL ROW\n"
    "  page TABLE [--order COLUMN [--desc]] [--filter COLUMN=TEXT]... [--row N] [--count K]\n"
    "  import FILE.csv TABLE [--create] [--separator C]\n";

// The variable's text; the environment keeps its own copy, ours wipes itself.
// An unset variable is an error, raised before anything is opened: taken as
// empty, a mistyped name given to --new-password-env would remove the
// file's encryption.
crypto::SecretText envValue(const std::string& name) {
  std::optional<crypto::SecretText> v = dbaccess::EnvironmentSecretUtf8(name);
  if (!v) throw std::runtime_error("the environment variable " + name + " is not set");
  return std::move(*v);
}

// The password is kept apart from lines so that runCli can move it into the command's context.
struct Parsed {
  std::vector<crypto::SecretText> lines;  // any of them may hold a password
  std::string database;
  std::string command;
  std::vector<std::string> args;
  crypto::SecretText password;
};

// Options are read only before DATABASE: the first argument not starting with "--" ends them, and
// argv[0] is skipped. For example, {"marrowbase-cli", "--password", "x", "f.db", "open"} leaves i
// at 3, so the database is f.db, the command is open and args is empty.
Parsed parseArgs(const std::vector<std::string>& argv) {
  Parsed p;
  std::size_t i = 1;
  // Steps i onto the option's value, so the loop's ++i then moves past both; an option given last
  // has no value and is a usage error.
  auto next = [&](const std::string& opt) -> const std::string& {
    if (i + 1 >= argv.size()) throw UsageError{opt + " needs a value"};
    return argv[++i];
  };
  for (; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.rfind("--", 0) != 0) break;
    if (a == "--param") {
      p.lines.emplace_back(next(a));
    } else if (a == "--password" || a == "--password-env") {
      p.password = a == "--password" ? crypto::SecretText(next(a)) : envValue(next(a));
      p.lines.push_back(dbaccess::ValueLine("Password", p.password.view()));
    } else if (a == "--new-password") {
      p.lines.push_back(dbaccess::ValueLine("NewPassword", next(a)));
    } else if (a == "--new-password-env") {
      p.lines.push_back(dbaccess::ValueLine("NewPassword", envValue(next(a)).view()));
    } else if (a == "--encrypt") {
      p.lines.push_back(dbaccess::ValueLine("Encrypt", next(a)));
    } else {
      throw UsageError{"unknown option " + a};
    }
  }
  // Both DATABASE and COMMAND must be present at i and i + 1.
  if (i + 1 >= argv.size()) throw UsageError{"DATABASE and COMMAND are required"};
  p.database = argv[i];
  p.command = argv[i + 1];
  p.args.assign(argv.begin() + static_cast<long>(i) + 2, argv.end());
  return p;
}

}  // namespace

std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

// Copies each run of plain characters with one append. For "a\tb" it appends "a", then "\\t", and
// the tail "b" after the loop. Only backslash, tab, newline and carriage return are escaped.
void appendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* escape = nullptr;
    switch (text[i]) {
      case '\\': escape = "\\\\"; break;
      case '\t': escape = "\\t"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      default: continue;
    }
    out.append(text, from, i - from).append(escape);
    from = i + 1;
  }
  // The tail after the last escaped character, or the whole text when none was found.
  out.append(text, from);
}

int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
  try {
    Parsed p = parseArgs(argv);
    auto cmd = Commands().find(p.command);
    // An unknown command is reported before any connection is set up.
    if (cmd == Commands().end()) throw UsageError{"unknown command " + p.command};
    dbaccess::DatabaseConnection conn;
    conn.params().Add("DriverID=SQLite");
    conn.params().AddValue("Database", p.database);  // the file named, character for character
    for (const crypto::SecretText& l : p.lines) conn.params().Add(l.view());
    // p.password is moved here, so it is no longer held by p after this line.
    CommandContext ctx{conn, p.args, out, err, p.database, std::move(p.password), errIsTerminal};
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
