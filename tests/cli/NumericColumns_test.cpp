// Money in NUMERIC columns, as sample databases keep it: the kind of a
// NUMERIC column is an integer kind, while the engine stores every amount
// with cents as a real. query, export and edit give every amount as the
// engine's own shell (Debian's sqlite3) returns it, and an edit writes
// what was set, also where the kind made the same value of what is stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../export/SheetReader.h"
#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

namespace {

constexpr auto run = &testsupport::runCli;

// Lines of text split at tabs.
std::vector<std::vector<std::string>> tabbed(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    auto& fields = out.emplace_back();
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) fields.push_back(cell);
  }
  return out;
}

// What the engine's shell prints for sql on db, one row a line, tabs between.
std::string shell(const std::string& db, const std::string& sql) {
  const std::string command = "sqlite3 -batch -noheader -separator '\t' " + testsupport::ShellQuoted(db) + " " +
                              testsupport::ShellQuoted(sql);
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace

TEST(CliNumericColumns, MoneyGivesEveryCentAsTheEngineStoredIt) {
  const std::uint32_t seed = 20261216;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  testsupport::TempDir dir;
  const std::string db = dir.file("orders.db");
  std::string insert = "CREATE TABLE o(id INTEGER PRIMARY KEY, freight NUMERIC, price NUMERIC(10), note TEXT);";
  const int rows = 300;
  for (int r = 1; r <= rows; ++r) {
    // Every fifth amount whole (the column's affinity stores it as an
    // integer), the others with cents.
    auto amount = [&] {
      const std::uint32_t cents = rng() % 2000000;
      return r % 5 == 0 ? std::to_string(cents / 100) + ".00"
                        : std::to_string(cents / 100) + "." + std::to_string(100 + cents % 100).substr(1);
    };
    insert += "INSERT INTO o VALUES(" + std::to_string(r) + ", " + amount() + ", " + amount() + ", 'n');";
  }
  testsupport::RawDb(db).exec(insert);
  const std::string select = "SELECT id, freight, price FROM o ORDER BY id";
  const auto engine = tabbed(shell(db, select));
  ASSERT_EQ(engine.size(), static_cast<std::size_t>(rows)) << "Debian's sqlite3 is needed: run scripts/setup-deps.sh";
  ASSERT_NE(engine[0][1].find('.'), std::string::npos);

  // query: the header, the rows, the count.
  const auto query = run({db, "query", select});
  ASSERT_EQ(query.rc, 0) << query.err;
  auto printed = tabbed(query.out);
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(rows) + 2);
  EXPECT_EQ(printed.back(), std::vector<std::string>{"共" + std::to_string(rows)});
  EXPECT_EQ(std::vector<std::vector<std::string>>(printed.begin() + 1, printed.end() - 1), engine);

  // export: number cells of the same values.
  const std::vector<std::string> files = {dir.file("o.xls"), dir.file("o.xlsx")};
  for (const std::string& file : files) {
    const auto exported = run({db, "export", select, file});
    ASSERT_EQ(exported.rc, 0) << exported.err;
    EXPECT_EQ(exported.out, std::to_string(rows) + "\n");
  }
  const auto sheets = exporttest::readSheets(files);
  for (const auto& sheet : sheets) {
    ASSERT_TRUE(sheet.ok) << sheet.output.substr(0, 2000);
    ASSERT_EQ(sheet.cells.size(), static_cast<std::size_t>(rows) + 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(sheet.cells[r + 1][c], exporttest::numberCell(std::stod(engine[r][c])))
            << "row " << r + 1 << " column " << c + 1;
  }

  // edit: a changed note writes the note alone; the amounts stay as stored.
  const auto edited = run({db, "edit", "SELECT * FROM o ORDER BY id", "1", "note=checked"});
  ASSERT_EQ(edited.rc, 0) << edited.err;
  EXPECT_NE(edited.out.find("SET note = :NEW_note\\r\\n"), std::string::npos) << edited.out;
  EXPECT_NE(edited.out.find("row:\t1\t" + engine[0][1] + "\t" + engine[0][2] + "\tchecked\n"), std::string::npos)
      << edited.out;
  EXPECT_EQ(tabbed(shell(db, select)), engine);

  // Setting an amount to the whole number its kind made of it is a change.
  const std::string whole = engine[1][1].substr(0, engine[1][1].find('.'));
  const auto rounded = run({db, "edit", "SELECT * FROM o ORDER BY id", "2", "freight=" + whole});
  ASSERT_EQ(rounded.rc, 0) << rounded.err;
  EXPECT_NE(rounded.out.find("SET freight = :NEW_freight\\r\\n"), std::string::npos) << rounded.out;
  EXPECT_EQ(tabbed(shell(db, "SELECT freight FROM o WHERE id = 2")), (std::vector<std::vector<std::string>>{{whole}}));
}
