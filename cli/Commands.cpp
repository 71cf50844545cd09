// The table of commands, filled once from each command group.
#include "cli/Cli.h"

namespace cli {

void addSchemaCommands(std::map<std::string, Command>& table);
void addConnectionCommands(std::map<std::string, Command>& table);
void addResultCommands(std::map<std::string, Command>& table);
void addExportCommands(std::map<std::string, Command>& table);
void addImportCommands(std::map<std::string, Command>& table);
void addPageCommands(std::map<std::string, Command>& table);

const std::map<std::string, Command>& Commands() {
  // The table is a function-local static, built on the first call and shared by every later one.
  // Each add function assigns into it with operator[], so if two groups registered the same name,
  // the group added later would win.
  static const std::map<std::string, Command> table = [] {
    std::map<std::string, Command> t;
    addSchemaCommands(t);
    addConnectionCommands(t);
    addResultCommands(t);
    addExportCommands(t);
    addImportCommands(t);
    addPageCommands(t);
    return t;
  }();
  return table;
}

}  // namespace cli
