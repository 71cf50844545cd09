// The in-process spreadsheet application through its automation members,
// and saving its workbook: formats by extension, limits before any file is
// touched, replacing a file only when the new one is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SheetReader.h"
#include "export/ClassRegistry.h"
#include "export/OleError.h"
#include "export/ReplacingFile.h"
#include "export/SpreadsheetApplication.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"

using exporter::OleError;
using exporter::OleObject;
using exporter::Variant;
using testsupport::TempDir;

namespace {

std::string messageOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const OleError& e) {
    return e.kindName() + ": " + e.message();
  }
  return "";
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in dir.
std::vector<std::string> filesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void cell(OleObject& excel, std::int32_t row, std::int32_t column, const std::string& text) {
  excel.PutIndexed("cells", {row, column}, text);
}

}  // namespace

TEST(SpreadsheetApplication, WritesTheActiveWorkbookInTheFormatOfTheExtension) {
  TempDir dir;
  const std::vector<std::string> files = {dir.file("book.xls"), dir.file("book.XLSX")};
  for (const std::string& name : files) {
    OleObject excel = exporter::CreateOleObject("Excel.application");
    excel.CallObject("Workbooks").Call("add");
    excel.Put("Visible", false);
    // Out of order and set twice: the sheet holds the last text of each cell.
    cell(excel, 2, 2, "later");
    cell(excel, 1, 1, "title");
    cell(excel, 2, 1, "first");
    cell(excel, 2, 2, "42");
    cell(excel, 3, 3, "");
    std::string file = name;
    excel.CallObject("Activeworkbook").Call("saveas", Variant::ByRef(file));
    excel.CallObject("Activeworkbook").Call("close", false);
    excel.Call("quit");
  }
  for (const auto& read : exporttest::readSheets(files)) {
    ASSERT_TRUE(read.ok) << read.output;
    EXPECT_EQ(read.name, "Sheet1");
    EXPECT_EQ(read.sheets, 1);
    const std::vector<std::vector<std::string>> expected = {
        {"s:title", "e:", "e:"}, {"s:first", "n:42", "e:"}, {"e:", "e:", "e:"}};
    EXPECT_EQ(read.cells, expected);
  }
}

TEST(SpreadsheetApplication, RefusesCellsWithoutAWorkbookOrOutsideTheSheet) {
  OleObject excel = exporter::CreateOleObject("Excel.application");
  EXPECT_EQ(messageOf([&] { cell(excel, 1, 1, "x"); }), "EOleException: No workbook is open");
  EXPECT_EQ(messageOf([&] { excel.Call("Activeworkbook"); }), "EOleException: No workbook is open");
  excel.CallObject("Workbooks").Call("add");
  for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {1048577, 1}, {1, 16385}, {-1, 1}})
    EXPECT_NE(messageOf([&] { cell(excel, row, column, "x"); }).find("is outside the sheet"), std::string::npos)
        << row << "," << column;
  cell(excel, 1048576, 16384, "last cell");
  // After close the workbook refuses calls; quit closes the rest.
  OleObject book = excel.CallObject("Activeworkbook");
  book.Call("close");
  EXPECT_EQ(messageOf([&] { book.Call("close"); }), "EOleException: The workbook is closed");
  EXPECT_EQ(messageOf([&] { excel.Call("Activeworkbook"); }), "EOleException: No workbook is open");
}

TEST(SpreadsheetApplication, ChecksNameAndLimitsBeforeTouchingAnyFile) {
  TempDir dir;
  const std::string old = dir.write("old.xls", "the old file");
  const std::string oldX = dir.write("old.xlsx", "the old file");
  OleObject excel = exporter::CreateOleObject("Excel.application");
  excel.CallObject("Workbooks").Call("add");
  OleObject book = excel.CallObject("Activeworkbook");

  cell(excel, 1, 1, "x");
  EXPECT_EQ(messageOf([&] { book.Call("saveas", dir.file("out.csv")); }),
            "EOleException: Cannot save \"" + dir.file("out.csv") + "\": the file name must end in .xls or .xlsx");

  cell(excel, 65537, 1, "row 65537");
  EXPECT_EQ(messageOf([&] { book.Call("saveas", old); }),
            "EOleException: An .xls file holds at most 65,536 rows, the title row included; this export has "
            "65,537. Save it as .xlsx, which holds up to 1,048,576 rows");
  // Each check on a new active workbook.
  excel.CallObject("Workbooks").Call("add");
  cell(excel, 1, 257, "column 257");
  EXPECT_EQ(messageOf([&] { excel.CallObject("Activeworkbook").Call("saveas", old); }),
            "EOleException: An .xls file holds at most 256 columns; this export has 257. Save it as .xlsx, which "
            "holds up to 16,384 columns");
  EXPECT_EQ(messageOf([&] { excel.CallObject("Activeworkbook").Call("saveas", dir.file("wide.xls")); }),
            messageOf([&] { excel.CallObject("Activeworkbook").Call("saveas", old); }));

  excel.CallObject("Workbooks").Call("add");
  cell(excel, 3, 2, std::string(32767, 'a'));
  cell(excel, 4, 2, std::string(32767, 'a') + "\xE4\xB8\xAD");  // one CJK character too many
  for (const std::string& path : {old, oldX})
    EXPECT_EQ(messageOf([&] { excel.CallObject("Activeworkbook").Call("saveas", path); }),
              "EOleException: The cell at row 4, column 2 holds 32,768 characters; a cell holds at most 32,767");

  EXPECT_EQ(contentOf(old), "the old file");
  EXPECT_EQ(contentOf(oldX), "the old file");
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"old.xls", "old.xlsx"}));
}

// Each limit of each format holds exactly: a sheet that reaches it saves
// and reads back, one past it is refused. A cell's length counts UTF-16
// units, so the text at the limit ends in a character of three bytes; an
// .xlsx cell's also counts as its writer does (escapes included).
TEST(SpreadsheetApplication, EachLimitHoldsExactly) {
  struct Case {
    const char* file;
    std::int32_t row;
    std::int32_t column;
    std::string text;
    std::string refusal;  // empty: saved
  };
  const std::string cjk = "\xE4\xB8\xAD";  // one UTF-16 unit, three bytes
  const std::string atLimit = std::string(32766, 'a') + cjk;
  const std::string overLimit = std::string(32767, 'a') + cjk;
  const std::string overText = "The cell at row 1, column 1 holds 32,768 characters; a cell holds at most 32,767";
  // The .xlsx writer counts a text as it hands it over, each NUL as its
  // escape "_x0000_" of seven characters: 4,681 NULs make 32,767.
  std::string pairs;
  for (int i = 0; i < 16383; ++i) pairs += std::string("a\0", 2);
  pairs += 'a';
  const std::string asWritten = "The cell at row 1, column 1 holds ";
  const Case cases[] = {
      {"rows.xls", 65536, 1, "last row", ""},
      {"rows+1.xls", 65537, 1, "x",
       "An .xls file holds at most 65,536 rows, the title row included; this export has 65,537. Save it as "
       ".xlsx, which holds up to 1,048,576 rows"},
      {"columns.xls", 1, 256, "last column", ""},
      {"columns+1.xls", 1, 257, "x",
       "An .xls file holds at most 256 columns; this export has 257. Save it as .xlsx, which holds up to 16,384 "
       "columns"},
      {"text.xls", 1, 1, atLimit, ""},
      {"text+1.xls", 1, 1, overLimit, overText},
      {"rows.xlsx", 1048576, 1, "last row", ""},
      {"columns.xlsx", 1, 16384, "last column", ""},
      {"text.xlsx", 1, 1, atLimit, ""},
      {"text+1.xlsx", 1, 1, overLimit, overText},
      {"pairs.xls", 1, 1, pairs, ""},
      {"pairs.xlsx", 1, 1, pairs,
       asWritten + "32,767 characters, which an .xlsx file stores as 131,065; a cell holds at most 32,767"},
      {"nuls.xlsx", 1, 1, std::string(4681, '\0'), ""},
      {"nuls+1.xlsx", 1, 1, std::string(4682, '\0'),
       asWritten + "4,682 characters, which an .xlsx file stores as 32,774; a cell holds at most 32,767"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OleObject excel = exporter::CreateOleObject("Excel.application");
    excel.CallObject("Workbooks").Call("add");
    cell(excel, c.row, c.column, c.text);
    const std::string path = dir.file(c.file);
    const std::string message = messageOf([&] { excel.CallObject("Activeworkbook").Call("saveas", path); });
    excel.Call("quit");
    if (!c.refusal.empty()) {
      EXPECT_EQ(message, "EOleException: " + c.refusal);
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    ASSERT_EQ(message, "");
    const exporttest::SheetRead read = exporttest::readSheet(path, c.row, c.row);
    ASSERT_TRUE(read.ok) << read.output.substr(0, 2000);
    EXPECT_EQ(read.rows, c.row);
    EXPECT_EQ(read.columns, c.column);
    ASSERT_EQ(read.cells.size(), 1u);
    EXPECT_EQ(read.cells[0].back(), exporttest::textCell(c.text));
  }
}

// Characters that XML 1.0 cannot hold (NUL, the other C0 controls but tab,
// line feed and carriage return, U+FFFE, U+FFFF) reach an .xlsx reader as
// they were, through the spreadsheet's "_xHHHH_" escapes, and a text that
// itself reads as such an escape comes back as written; every XML part of
// the package is well-formed (the reader parses each one strictly first).
// The .xls file holds the same texts. Bytes that are no UTF-8, such as an
// encoded lone surrogate, read back as U+FFFD in both.
TEST(SpreadsheetApplication, TextsXmlCannotHoldReadBackInBothFormats) {
  using namespace std::string_literals;
  std::string controls;
  for (char c = 1; c < 32; ++c)
    if (c != '\t' && c != '\n' && c != '\r') controls += c;
  const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";  // three U+FFFD
  const std::pair<std::string, std::string> cases[] = {  // written, read back
      {"nul\0inside\0"s, "nul\0inside\0"s},
      {controls, controls},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {"U+FFFE \xEF\xBF\xBE", "U+FFFE \xEF\xBF\xBE"},
      {"U+FFFF \xEF\xBF\xBF", "U+FFFF \xEF\xBF\xBF"},
      {"\xED\xA0\x80 \xED\xB0\x80", replaced + " " + replaced},  // lone surrogates, high and low
      {"_x0041_ _x005F_ _x00e9_ _X0041_ _x _x12_ x_x0000_", "_x0041_ _x005F_ _x00e9_ _X0041_ _x _x12_ x_x0000_"},
      {"\x01_x0001_\xEF\xBF\xBF\0_x"s, "\x01_x0001_\xEF\xBF\xBF\0_x"s},
      {"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBD", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBD"},
  };
  TempDir dir;
  const std::vector<std::string> files = {dir.file("texts.xls"), dir.file("texts.xlsx")};
  std::vector<std::vector<std::string>> expected;
  for (const std::string& file : files) {
    OleObject excel = exporter::CreateOleObject("Excel.application");
    excel.CallObject("Workbooks").Call("add");
    std::int32_t row = 0;
    for (const auto& [written, back] : cases) cell(excel, ++row, 1, written);
    ASSERT_EQ(messageOf([&] { excel.CallObject("Activeworkbook").Call("saveas", file); }), "");
    excel.Call("quit");
  }
  for (const auto& [written, back] : cases) expected.push_back({exporttest::textCell(back)});
  for (const auto& read : exporttest::readSheets(files)) {
    ASSERT_TRUE(read.ok) << read.output.substr(0, 2000);
    EXPECT_EQ(read.cells, expected);
  }
}

TEST(SpreadsheetApplication, ReplacesAFileOnlyWithACompleteOne) {
  TempDir dir;
  const std::string target = dir.write("book.xlsx", "the old file");
  std::filesystem::create_directory(dir.file("book.xls"));  // a name that cannot be replaced
  OleObject excel = exporter::CreateOleObject("Excel.application");
  excel.CallObject("Workbooks").Call("add");
  cell(excel, 1, 1, "new");
  OleObject book = excel.CallObject("Activeworkbook");

  EXPECT_NE(messageOf([&] { book.Call("saveas", dir.file("book.xls")); }).find("Cannot replace"), std::string::npos);
  EXPECT_NE(messageOf([&] { book.Call("saveas", dir.file("missing/book.xls")); }).find("Cannot create a file in"),
            std::string::npos);
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"book.xls", "book.xlsx"}));

  book.Call("saveas", target);
  const std::string first = dir.file("first.xlsx");
  std::filesystem::copy_file(target, first);
  // A new file gets the usual permissions, not those of a private temporary file.
  const auto perms = std::filesystem::status(target).permissions();
  EXPECT_NE(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"book.xls", "book.xlsx", "first.xlsx"}));
  // close(true) saves again to the same name.
  cell(excel, 1, 1, "newer");
  book.Call("close", true);
  const auto read = exporttest::readSheets({first, target});
  ASSERT_TRUE(read[0].ok) << read[0].output;
  EXPECT_EQ(read[0].cells, (std::vector<std::vector<std::string>>{{"s:new"}}));
  EXPECT_EQ(read[1].cells, (std::vector<std::vector<std::string>>{{"s:newer"}}));
}

// An export killed part way leaves its temporary file ".<name>.XXXXXX"
// beside the target (never the target itself). The next export to that
// target removes such files that no process holds, and nothing else: not
// the file of an export still running, nor names of another pattern or of
// another target, nor a folder.
TEST(SpreadsheetApplication, AnExportRemovesStaleTemporaryFilesOfItsTarget) {
  TempDir dir;
  const std::string target = dir.file("book.xlsx");
  if (testsupport::kHasKilledChild) {
    const testsupport::ChildEnd end = testsupport::RunInChild([&]() -> long {
      exporter::ReplacingFile file(target);
      std::ofstream(file.TempPath()) << "half a workbook";
      testsupport::KillThisProcess();
    });
    ASSERT_TRUE(end.killed);
    const std::vector<std::string> killed = filesIn(dir);
    ASSERT_EQ(killed.size(), 1u);
    ASSERT_EQ(killed[0].rfind(".book.xlsx.", 0), 0u);
  }
  dir.write(".book.xlsx.AbC123", "left earlier");
  const std::vector<std::string> others = {".book.xls.AbC123",  ".book.xlsx.ToLong1", ".book.xlsx.short",
                                           ".book.xlsx.ab-c_d", ".other.xlsx.AbC123", "book.xlsx.AbC123"};
  for (const std::string& other : others) dir.write(other, "not a temporary file of book.xlsx");
  std::filesystem::create_directory(dir.file(".book.xlsx.DiR000"));
  const exporter::ReplacingFile running(target);  // an export still writing
  std::ofstream(running.TempPath()) << "being written";

  OleObject excel = exporter::CreateOleObject("Excel.application");
  excel.CallObject("Workbooks").Call("add");
  cell(excel, 1, 1, "new");
  EXPECT_EQ(messageOf([&] { excel.CallObject("Activeworkbook").Call("saveas", target); }), "");
  std::vector<std::string> expected = others;
  expected.push_back(".book.xlsx.DiR000");
  expected.push_back("book.xlsx");
  expected.push_back(std::filesystem::path(running.TempPath()).filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesIn(dir), expected);
  const exporttest::SheetRead read = exporttest::readSheet(target);
  ASSERT_TRUE(read.ok) << read.output;
  EXPECT_EQ(read.cells, (std::vector<std::vector<std::string>>{{"s:new"}}));
}
