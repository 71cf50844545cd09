// The .xls writer: the compound file checked against its published layout
// by a reader written here from it, the BIFF8 records, and texts read back
// by xlrd, for a string table spread over many records and a file large
// enough to need DIFAT sectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "SheetReader.h"
#include "export/SheetCells.h"
#include "export/XlsWriter.h"
#include "support/TempDir.h"

using exporter::SheetCells;
using exporttest::readSheet;
using exporttest::textCell;
using testsupport::TempDir;

namespace {

constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;

std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// What the checks found: the workbook stream and the file's figures.
struct Compound {
  std::string stream;
  std::uint32_t fatSectors = 0;
  std::uint32_t difatSectors = 0;
};

// Reads the compound file at path, checking it against the layout of a
// version 3 file; the first failed check is a test failure.
Compound readCompound(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string f((std::istreambuf_iterator<char>(in)), {});
  Compound c;
  EXPECT_EQ(f.size() % 512, 0u);
  EXPECT_EQ(f.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_EQ(le16(f, 24), 0x003E);
  EXPECT_EQ(le16(f, 26), 0x0003);
  EXPECT_EQ(le16(f, 28), 0xFFFE);
  EXPECT_EQ(le16(f, 30), 9);
  EXPECT_EQ(le16(f, 32), 6);
  EXPECT_EQ(le32(f, 40), 0u);  // directory sectors: 0 in version 3
  EXPECT_EQ(le32(f, 56), 4096u);
  EXPECT_EQ(le32(f, 60), kEnd);  // no mini FAT
  EXPECT_EQ(le32(f, 64), 0u);
  c.fatSectors = le32(f, 44);
  c.difatSectors = le32(f, 72);
  const auto sector = [&](std::uint32_t n) { return f.substr(512 * (std::size_t{n} + 1), 512); };
  const std::uint32_t sectors = static_cast<std::uint32_t>(f.size() / 512 - 1);

  // FAT sector numbers: 109 in the header, then the DIFAT chain.
  std::vector<std::uint32_t> fatIds;
  for (int i = 0; i < 109; ++i) {
    const std::uint32_t id = le32(f, 76 + 4 * static_cast<std::size_t>(i));
    if (id != kFree) fatIds.push_back(id);
  }
  std::vector<std::uint32_t> difatIds;
  for (std::uint32_t d = le32(f, 68); d != kEnd && difatIds.size() <= c.difatSectors; ) {
    if (d >= sectors) {
      ADD_FAILURE() << "DIFAT sector " << d << " outside the file";
      break;
    }
    difatIds.push_back(d);
    const std::string s = sector(d);
    for (int i = 0; i < 127; ++i)
      if (le32(s, 4 * static_cast<std::size_t>(i)) != kFree) fatIds.push_back(le32(s, 4 * static_cast<std::size_t>(i)));
    d = le32(s, 508);
  }
  EXPECT_EQ(difatIds.size(), c.difatSectors);
  EXPECT_EQ(fatIds.size(), c.fatSectors);
  std::vector<std::uint32_t> fat;
  for (std::uint32_t id : fatIds) {
    const std::string s = sector(id);
    for (int i = 0; i < 128; ++i) fat.push_back(le32(s, 4 * static_cast<std::size_t>(i)));
  }
  EXPECT_GE(fat.size(), sectors);
  if (fat.size() < sectors) return c;
  for (std::uint32_t id : fatIds) EXPECT_EQ(fat[id], kFatSect) << "FAT sector " << id;
  for (std::uint32_t id : difatIds) EXPECT_EQ(fat[id], kDifSect) << "DIFAT sector " << id;

  const auto chain = [&](std::uint32_t start) {
    std::string data;
    for (std::uint32_t s = start, n = 0; s != kEnd; s = fat[s], ++n) {
      if (s >= sectors || n > sectors) {
        ADD_FAILURE() << "broken chain from " << start;
        break;
      }
      data += sector(s);
    }
    return data;
  };
  const std::string dir = chain(le32(f, 48));
  EXPECT_EQ(dir.size(), 512u);
  const std::string rootName("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0\0\0", 22);
  EXPECT_EQ(dir.substr(0, 22), rootName);
  EXPECT_EQ(le16(dir, 64), 22);
  EXPECT_EQ(dir[66], 5);
  EXPECT_EQ(le32(dir, 76), 1u);    // child: the stream
  EXPECT_EQ(le32(dir, 116), kEnd);  // no mini stream
  const std::string wbName("W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 18);
  EXPECT_EQ(dir.substr(128, 18), wbName);
  EXPECT_EQ(dir[128 + 66], 2);
  const std::uint32_t size = le32(dir, 128 + 120);
  EXPECT_GE(size, 4096u);
  c.stream = chain(le32(dir, 128 + 116));
  EXPECT_EQ(c.stream.size(), (size + 511) / 512 * 512);
  c.stream.resize(size);
  return c;
}

struct Record {
  std::uint16_t type;
  std::size_t at;  // of the header in the stream
  std::string data;
};

// The records of a workbook stream up to the second EOF; a record longer
// than BIFF8 allows is a test failure.
std::vector<Record> recordsOf(const std::string& s) {
  std::vector<Record> out;
  int eofs = 0;
  for (std::size_t at = 0; at + 4 <= s.size() && eofs < 2;) {
    const std::uint16_t type = le16(s, at), length = le16(s, at + 2);
    EXPECT_LE(length, 8224) << "record " << type << " at " << at;
    out.push_back({type, at, s.substr(at + 4, length)});
    at += 4u + length;
    if (type == 0x000A) ++eofs;
  }
  return out;
}

}  // namespace

TEST(XlsWriter, WritesTheRecordsOfAWorkbookWithOneSheet) {
  TempDir dir;
  SheetCells cells;
  cells.Set(0, 0, "名称");
  cells.Set(0, 1, "n");
  cells.Set(1, 0, "Zürich");
  cells.Set(1, 1, "2.5");
  cells.Set(2, 0, "名称");
  cells.Set(2, 1, "");
  const std::string path = dir.file("small.xls");
  exporter::WriteXls(cells, "Sheet1", path);

  const Compound c = readCompound(path);
  EXPECT_EQ(c.fatSectors, 1u);
  EXPECT_EQ(c.difatSectors, 0u);
  const std::vector<Record> records = recordsOf(c.stream);
  std::vector<std::uint16_t> types;
  for (const Record& r : records) types.push_back(r.type);
  const std::vector<std::uint16_t> expected = {
      0x0809, 0x0042, 0x003D, 0x0031, 0x0031, 0x0031, 0x0031, 0x0031,                  // BOF, CODEPAGE, WINDOW1, fonts
      0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0,  // 16 XFs
      0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0,                                  //
      0x0293, 0x0085, 0x00FC, 0x00FF, 0x000A,                    // STYLE, BOUNDSHEET, SST, EXTSST, EOF
      0x0809, 0x0200, 0x023E,                                    // BOF, DIMENSIONS, WINDOW2
      0x00FD, 0x00FD, 0x00FD, 0x0203, 0x00FD, 0x0201, 0x000A,    // the cells, EOF
  };
  ASSERT_EQ(types, expected);
  EXPECT_EQ(le16(records[0].data, 0), 0x0600);
  EXPECT_EQ(le16(records[0].data, 2), 0x0005);
  EXPECT_EQ(le16(records[1].data, 0), 1200);
  // BOUNDSHEET points at the sheet's BOF.
  const std::size_t sheetBof = le32(records[25].data, 0);
  EXPECT_EQ(sheetBof, records[29].at);
  EXPECT_EQ(le16(records[29].data, 2), 0x0010);
  // SST: 4 uses of 3 texts; DIMENSIONS: rows 0 to 3, columns 0 to 2.
  EXPECT_EQ(le32(records[26].data, 0), 4u);
  EXPECT_EQ(le32(records[26].data, 4), 3u);
  EXPECT_EQ(records[30].data, std::string("\0\0\0\0\3\0\0\0\0\0\2\0\0\0", 14));

  const auto read = readSheet(path);
  ASSERT_TRUE(read.ok) << read.output;
  EXPECT_EQ(read.cells, (std::vector<std::vector<std::string>>{
                            {"s:名称", "s:n"}, {"s:Zürich", "n:2.5"}, {"s:名称", "e:"}}));
}

TEST(XlsWriter, ContinuesAStringTableOverManyRecords) {
  TempDir dir;
  SheetCells cells;
  std::vector<std::string> texts;
  // Long texts of one-byte, two-byte and surrogate-pair characters, so that
  // records end inside strings of every kind, and a few short ones between.
  for (int i = 0; i < 60; ++i) {
    std::string t = std::to_string(i) + ":";
    const int length = 1500 + 37 * i;
    const char* piece = i % 3 == 0 ? "a" : i % 3 == 1 ? "\xE4\xB8\xAD" : "\xF0\x9F\x98\x80";
    for (int k = 0; k < length; ++k) t += piece;
    texts.push_back(t);
    texts.push_back("short " + std::to_string(i));
  }
  for (std::size_t r = 0; r < texts.size(); ++r) cells.Set(static_cast<std::uint32_t>(r), 0, texts[r]);
  const std::string path = dir.file("strings.xls");
  exporter::WriteXls(cells, "Sheet1", path);

  int continues = 0;
  for (const Record& r : recordsOf(readCompound(path).stream)) continues += r.type == 0x003C;
  EXPECT_GT(continues, 20);
  const auto read = readSheet(path);
  ASSERT_TRUE(read.ok) << read.output.substr(0, 2000);
  ASSERT_EQ(read.cells.size(), texts.size());
  for (std::size_t r = 0; r < texts.size(); ++r)
    EXPECT_EQ(read.cells[r], std::vector<std::string>{textCell(texts[r])}) << "row " << r;
}

TEST(XlsWriter, AFileOfMoreThanSevenMegabytesHasDifatSectors) {
  TempDir dir;
  SheetCells cells;
  const std::string filler(390, 'x');
  const int rows = 20000;
  for (int r = 0; r < rows; ++r) cells.Set(static_cast<std::uint32_t>(r), 0, std::to_string(r) + filler);
  const std::string path = dir.file("large.xls");
  exporter::WriteXls(cells, "Sheet1", path);

  EXPECT_GT(std::filesystem::file_size(path), 7'000'000u);
  const Compound c = readCompound(path);
  EXPECT_GT(c.fatSectors, 109u);
  EXPECT_GE(c.difatSectors, 1u);
  const auto read = readSheet(path);
  ASSERT_TRUE(read.ok) << read.output.substr(0, 2000);
  EXPECT_EQ(read.rows, rows);
  ASSERT_EQ(read.cells.size(), static_cast<std::size_t>(rows));
  for (int r : {0, 1, 9999, rows - 1})
    EXPECT_EQ(read.cells[static_cast<std::size_t>(r)], std::vector<std::string>{textCell(std::to_string(r) + filler)});
}

// Random sheets against what they must read back as: texts drawn from a
// small pool (shared strings used many times) and made fresh (ASCII, Latin-1,
// CJK and characters beyond the BMP, some longer than a record), numbers and
// empty cells, in random rows and columns.
TEST(XlsWriter, RandomSheetsReadBackCellForCell) {
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const char* const pieces[] = {"a", "Z", " ", "7", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "_x"};
  auto randomText = [&] {
    std::string t = "t";  // never a number, never empty
    const std::size_t length = rng() % 20 == 0 ? 3000 + rng() % 6000 : rng() % 40;
    const bool asciiOnly = rng() % 2 == 0;
    for (std::size_t k = 0; k < length; ++k) t += pieces[rng() % (asciiOnly ? 4 : 8)];
    return t;
  };
  std::vector<std::string> pool;
  for (int i = 0; i < 12; ++i) pool.push_back(randomText());

  for (int sheet = 0; sheet < 3; ++sheet) {
    TempDir dir;
    SheetCells cells;
    const std::uint32_t rows = 1 + rng() % 300, columns = 1 + rng() % 8;
    std::vector<std::vector<std::string>> expected(rows, std::vector<std::string>(columns, "e:"));
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (std::uint32_t c = 0; c < columns; ++c) {
        switch (rng() % 5) {
          case 0: break;  // no cell
          case 1: {
            const double v = static_cast<double>(static_cast<std::int32_t>(rng())) / 64.0;
            cells.SetNumber(r, c, v);
            expected[r][c] = exporttest::numberCell(v);
            break;
          }
          case 2: {
            const std::string& t = pool[rng() % pool.size()];
            cells.Set(r, c, t);
            expected[r][c] = textCell(t);
            break;
          }
          default: {
            const std::string t = randomText();
            cells.Set(r, c, t);
            expected[r][c] = textCell(t);
          }
        }
      }
    }
    if (cells.Empty()) continue;
    const std::string path = dir.file("random.xls");
    exporter::WriteXls(cells, "Sheet1", path);
    const auto read = readSheet(path);
    ASSERT_TRUE(read.ok) << read.output.substr(0, 2000);
    // The reader's rows and columns run from the first to the last holding a cell.
    ASSERT_EQ(read.cells.size(), cells.RowCount());
    for (std::uint32_t r = 0; r < cells.RowCount(); ++r) {
      const std::vector<std::string> want(expected[r].begin(), expected[r].begin() + cells.ColumnCount());
      ASSERT_EQ(read.cells[r], want) << "sheet " << sheet << " row " << r;
    }
  }
}
