// The command export: a statement opened as the result set and written to
// a spreadsheet file by ExportDBGrid, the file named on the command line in
// place of the save dialog's answer.
#include <ostream>
#include <string>

#include "cli/Cli.h"
#include "dbaccess/LeanReadCache.h"
#include "export/ExportDBGrid.h"
#include "grid/ResultSet.h"

namespace cli {
namespace {

class CliExportHost final : public exporter::ExportHost {
public:
  CliExportHost(std::string file, std::ostream& err) : m_file(std::move(file)), m_err(err) {}

  std::optional<std::string> ChooseFile(const std::string&) override { return m_file; }
  void ShowMessage(const std::string& text, const std::string& caption) override {
    m_err << caption << ": " << text << "\n";
  }
  void Exported(std::int64_t rows) override { m_rows = rows; }

  std::int64_t rows() const noexcept { return m_rows; }

private:
  std::string m_file;
  std::ostream& m_err;
  std::int64_t m_rows = 0;
};

int exportCommand(CommandContext& c) {
  if (c.args.size() != 2) throw UsageError{"export takes one SQL text and one FILE"};
  // The export visits every row once, in order: none is kept behind it, and
  // the page cache stays small.
  const dbaccess::LeanReadCache lean(c.connection);
  grid::ResultSet rs(c.connection);
  rs.SetForwardOnly(true);
  rs.SetSQL(c.args[0]);
  rs.Open();
  CliExportHost host(c.args[1], c.err);
  if (!exporter::ExportDBGrid(rs, "", host)) return 1;
  c.out << host.rows() << "\n";
  return 0;
}

}  // namespace

void addExportCommands(std::map<std::string, Command>& table) { table["export"] = exportCommand; }

}  // namespace cli
