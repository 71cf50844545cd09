// The command import: a CSV file into a table (by its column titles), or
// into a new table with inferred types, in one transaction; prints the rows
// imported, and on standard error the encoding the file was read in.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/TerminalProgress.h"
#include "importer/CsvImport.h"

namespace cli {
namespace {

// "," ";" "|" ... as given; "tab" or "\t" for a tab.
char parseSeparator(const std::string& text) {
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() != 1) throw UsageError{"--separator takes one character (or tab)"};
  return text[0];
}

int importCommand(CommandContext& c) {
  importer::ImportRequest request;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    const std::string& a = c.args[i];
    if (a == "--create") request.create = true;
    else if (a == "--separator" && i + 1 < c.args.size()) request.separator = parseSeparator(c.args[++i]);
    else if (a.rfind("--", 0) == 0) throw UsageError{"import: unexpected argument " + a};
    else positional.push_back(a);
  }
  if (positional.size() != 2) throw UsageError{"import takes one FILE.csv and one TABLE"};
  request.file = positional[0];
  request.table = positional[1];

  std::int64_t rows = 0;
  importer::TextEncoding encoding{};
  {
    TerminalProgress progress(c.err, c.errIsTerminal, "importing");
    importer::CsvImport import(c.connection, request);
    import.Run(progress.control());
    rows = import.RowsImported();
    encoding = import.Encoding();
  }
  c.err << "encoding: " << importer::EncodingName(encoding) << "\n";
  c.out << rows << "\n";
  return 0;
}

}  // namespace

void addImportCommands(std::map<std::string, Command>& table) { table["import"] = importCommand; }

}  // namespace cli
