// The .xlsx package as the writer leaves it: every part deflated at the
// fast level (the package's own record of it, general purpose bits 1-2 of
// each local header = 10), and the cells read back by openpyxl.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SheetReader.h"
#include "export/SheetCells.h"
#include "export/XlsxWriter.h"
#include "support/TempDir.h"

namespace {

std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

TEST(XlsxPackage, PartsAreDeflatedAtTheFastLevel) {
  testsupport::TempDir dir;
  exporter::SheetCells cells;
  for (std::uint32_t r = 0; r < 200; ++r) {
    cells.Set(r, 0, "row " + std::to_string(r));
    cells.SetNumber(r, 1, r * 0.5);
  }
  const std::string path = dir.file("fast.xlsx");
  exporter::WriteXlsx(cells, "Sheet1", path, dir.file(""));

  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  int parts = 0;
  for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
    if (at + 30 > bytes.size()) break;
    const std::uint16_t flags = le16(bytes, at + 6);
    const std::uint16_t method = le16(bytes, at + 8);
    const std::string name = bytes.substr(at + 30, le16(bytes, at + 26));
    EXPECT_EQ(method, 8) << name;              // deflated
    EXPECT_EQ((flags >> 1) & 3, 2) << name;    // at the fast level
    ++parts;
  }
  EXPECT_GE(parts, 5);

  const exporttest::SheetRead read = exporttest::readSheet(path, 200, 200);
  ASSERT_TRUE(read.ok) << read.output;
  EXPECT_EQ(read.rows, 200);
  ASSERT_EQ(read.cells.size(), 1u);
  EXPECT_EQ(read.cells[0], (std::vector<std::string>{exporttest::textCell("row 199"), exporttest::numberCell(99.5)}));
}

}  // namespace
