// Every kind against every storage class: a field shows, gives and exports
// its value by the kind's rules where the kind holds the value as stored,
// and the stored value itself where it does not (32.38 in a NUMERIC column,
// 'n/a' in an INTEGER column, a date with a time in a DATE column, an
// integer past the kind's range, a BLOB in a TEXT column). Values sit in a
// column without a declared type, so that the engine keeps each in its own
// storage class, and are read under each kind by the "name::TYPE" rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QLocale>

#include "SheetReader.h"
#include "export/ExportDBGrid.h"
#include "grid/FieldText.h"
#include "grid/StoredText.h"
#include "grid/ValueText.h"
#include "support/GridFixture.h"
#include "support/TempDir.h"

namespace {

// The stored values, one row each, in this order.
const char* const kLiterals[] = {
    "NULL", "1", "300", "9007199254740993", "32.38", "32.0", "2457357.5",
    "'12'", "'2015-12-01'", "'n/a'", "'abc  '", "x'48C3A9'", "0.1 + 0.2",
};
constexpr std::size_t kValues = std::size(kLiterals);

// A stored value's own texts (for the BLOB the entries give them).
struct Own {
  const char* asString;
  const char* displayDe;
};
const Own kOwn[kValues] = {
    {"", ""}, {"1", "1"}, {"300", "300"}, {"9007199254740993", "9007199254740993"}, {"32.38", "32,38"},
    {"32", "32"}, {"2457357.5", "2457357,5"}, {"12", "12"}, {"2015-12-01", "2015-12-01"}, {"n/a", "n/a"},
    {"abc  ", "abc  "}, {nullptr, nullptr}, {"0.30000000000000004", "0,30000000000000004"},
};

// What a field shows for one stored value: its DisplayText under German
// formats and its AsString, and whether that is the value as stored.
struct Shown {
  const char* displayDe;
  const char* asString;
  bool stored;
};
constexpr Shown S{nullptr, nullptr, true};  // the stored value's own texts
constexpr Shown F(const char* displayDe, const char* asString) { return {displayDe, asString, false}; }
constexpr Shown B(const char* displayDe, const char* asString) { return {displayDe, asString, true}; }

struct Kind {
  const char* type;
  Shown shown[kValues];
};

#define EURO "\u00a0\u20ac"
const Kind kKinds[] = {
    {"TINYINT", {F("", ""), F("1", "1"), S, S, S, F("32", "32"), S, F("12", "12"), S, S, S,
                 B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"INTEGER", {F("", ""), F("1", "1"), F("300", "300"), S, S, F("32", "32"), S, F("12", "12"), S, S, S,
                 B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"NUMERIC", {F("", ""), F("1", "1"), F("300", "300"), F("9007199254740993", "9007199254740993"), S,
                 F("32", "32"), S, F("12", "12"), S, S, S, B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"DECIMAL(10,2)", {F("", ""), F("1", "1"), F("300", "300"), F("9007199254740993", "9007199254740993"),
                       F("32,38", "32,38"), F("32", "32"), F("2457357,5", "2457357,5"), F("12", "12"), S, S, S,
                       B("(BLOB)", "H\u00c3\u00a9"), F("0,30000000000000004", "0,30000000000000004")}},
    {"DOUBLE", {F("", ""), F("1", "1"), F("300", "300"), S, F("32,38", "32,38"), F("32", "32"),
                F("2457357,5", "2457357,5"), F("12", "12"), S, S, S, B("(BLOB)", "H\u00c3\u00a9"), F("0,3", "0,3")}},
    {"MONEY", {F("", ""), F("1,00" EURO, "1"), F("300,00" EURO, "300"), S, F("32,38" EURO, "32,38"),
               F("32,00" EURO, "32"), F("2.457.357,50" EURO, "2457357,5"), F("12,00" EURO, "12"), S, S, S,
               B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"BOOLEAN", {F("", ""), F("True", "True"), S, S, S, S, S, S, S, S, S, B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"DATE", {F("", ""), S, S, S, S, S, F("01.12.2015", "01.12.2015"), S, F("01.12.2015", "01.12.2015"), S, S,
              B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"DATETIME", {F("", ""), S, S, S, S, S, F("01.12.2015", "01.12.2015"), S, F("01.12.2015", "01.12.2015"), S,
                  S, B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"TIME", {F("", ""), S, S, S, S, S, S, S, S, S, S, B("(BLOB)", "H\u00c3\u00a9"), S}},
    {"VARCHAR(20)", {F("", ""), F("1", "1"), F("300", "300"), F("9007199254740993", "9007199254740993"),
                     F("32.38", "32.38"), F("32.0", "32.0"), F("2457357.5", "2457357.5"), F("12", "12"),
                     F("2015-12-01", "2015-12-01"), F("n/a", "n/a"), F("abc  ", "abc  "), B("(BLOB)", "H\u00e9"),
                     S}},
    {"TEXT", {F("(WideMemo)", ""), F("(WIDEMEMO)", "1"), F("(WIDEMEMO)", "300"),
              F("(WIDEMEMO)", "9007199254740993"), F("(WIDEMEMO)", "32.38"), F("(WIDEMEMO)", "32.0"),
              F("(WIDEMEMO)", "2457357.5"), F("(WIDEMEMO)", "12"), F("(WIDEMEMO)", "2015-12-01"),
              F("(WIDEMEMO)", "n/a"), F("(WIDEMEMO)", "abc  "), B("(WIDEMEMO)", "H\u00e9"), S}},
    {"BLOB", {F("(Blob)", ""), S, S, S, S, S, S, S, S, S, S, F("(BLOB)", "H\u00c3\u00a9"), S}},
};
#undef EURO

const char* displayDe(const Shown& s, std::size_t v) { return s.displayDe ? s.displayDe : kOwn[v].displayDe; }
const char* asString(const Shown& s, std::size_t v) { return s.asString ? s.asString : kOwn[v].asString; }

// A number as the .xlsx writer's library writes it: 16 significant digits.
double xlsxNumber(double d) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16G", d);
  return std::strtod(text, nullptr);
}

// The cell a field's value must read back as (export/FieldCell.h): a real
// that the field shows as a number (a numeric kind, or the stored value) is
// that number; bytes are their hexadecimal digits; a date the kind holds is
// in the engine's text form (every date of the table is 1 December 2015 at
// midnight); the rest is the field's AsString as the application reads
// typed text.
std::string expectedCell(const Shown& s, std::size_t v, const grid::Field& f, bool xlsx) {
  const grid::StoredValue& stored = *f.Stored();
  const auto* real = std::get_if<double>(&stored);
  if (real && (s.stored || grid::IsNumericKind(f.Kind()))) return exporttest::numberCell(xlsx ? xlsxNumber(*real) : *real);
  if (std::holds_alternative<grid::Bytes>(stored)) return exporttest::textCell("48C3A9");
  if (!s.stored && grid::IsDateTimeKind(f.Kind()) && !f.IsNull()) return exporttest::textCell("2015-12-01");
  return exporttest::expectedCell(asString(s, v));
}

class StoredTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.exec("CREATE TABLE s(id INTEGER PRIMARY KEY, x)");
    for (std::size_t v = 0; v < kValues; ++v)
      db.exec("INSERT INTO s VALUES(" + std::to_string(v) + ", " + kLiterals[v] + ")");
  }
  // Every kind as one column over the stored values.
  std::string everyKind() const {
    std::string sql = "SELECT ";
    for (const Kind& k : kKinds) sql += std::string(&k == kKinds ? "" : ", ") + "x AS \"x::" + k.type + "\"";
    return sql + " FROM s ORDER BY id";
  }

  testsupport::GridDb db;
};

}  // namespace

TEST_F(StoredTextTest, EveryKindShowsWhatItCannotHoldAsStored) {
  const grid::RegionalFormats plain = grid::RegionalFormats::FromLocale(QLocale::c());
  db.open(everyKind());
  for (std::size_t v = 0; v < kValues; ++v, db.rs.Next()) {
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      SCOPED_TRACE(std::string(kKinds[k].type) + " holding " + kLiterals[v]);
      const Shown& s = kKinds[k].shown[v];
      const grid::Field f = db.rs.FieldAt(static_cast<int>(k));
      ASSERT_NE(f.Stored(), nullptr);
      EXPECT_EQ(grid::KindHolds(*f.Stored(), f.Value(), f.Kind()), !s.stored);
      EXPECT_EQ(f.AsString(), asString(s, v));
      EXPECT_EQ(f.DisplayText(), displayDe(s, v));
      // Under the C locale's formats: the stored value's locale-free text,
      // or the kind's own text of the value.
      const std::string plainText = grid::DisplayText(f.Value(), f.Stored(), f.Info(), plain);
      if (!s.stored) {
        EXPECT_EQ(plainText, grid::DisplayText(f.Value(), f.Info(), plain));
      } else if (s.asString == nullptr) {
        EXPECT_EQ(plainText, kOwn[v].asString);
      } else {
        EXPECT_EQ(plainText, s.displayDe);  // a BLOB's descriptor
      }
      // The editor starts with the shown text (a currency the kind holds
      // without its symbol; a text kind's whole text, which its cell shows
      // only the beginning of).
      const bool heldCurrency = f.Kind() == grid::ColumnKind::dtCurrency && !s.stored;
      if (grid::ShowsTextBeginning(f.Kind()) && !s.stored) {
        EXPECT_EQ(f.EditText(), f.IsNull() ? std::string() : f.AsString());
      } else {
        EXPECT_EQ(f.EditText(), heldCurrency ? f.AsString() : f.DisplayText());
      }
    }
  }
}

// The same values exported under German formats to both formats and read
// back by xlrd and openpyxl.
TEST_F(StoredTextTest, EveryKindExportsWhatItCannotHoldAsStored) {
  testsupport::TempDir dir;
  struct Host : exporter::ExportHost {
    std::string file;
    std::optional<std::string> ChooseFile(const std::string&) override { return file; }
    void ShowMessage(const std::string&, const std::string&) override {}
  } host;
  const std::vector<std::string> files = {dir.file("kinds.xls"), dir.file("kinds.xlsx")};
  for (const std::string& file : files) {
    db.open(everyKind());
    host.file = file;
    ASSERT_TRUE(exporter::ExportDBGrid(db.rs, "kinds", host));
  }
  const std::vector<exporttest::SheetRead> read = exporttest::readSheets(files);
  for (std::size_t n = 0; n < files.size(); ++n) {
    SCOPED_TRACE(files[n]);
    ASSERT_TRUE(read[n].ok) << read[n].output.substr(0, 2000);
    ASSERT_EQ(read[n].cells.size(), kValues + 1);
    db.open(everyKind());
    for (std::size_t v = 0; v < kValues; ++v, db.rs.Next()) {
      ASSERT_EQ(read[n].cells[v + 1].size(), std::size(kKinds));
      for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        const grid::Field f = db.rs.FieldAt(static_cast<int>(k));
        EXPECT_EQ(read[n].cells[v + 1][k], expectedCell(kKinds[k].shown[v], v, f, n == 1))
            << kKinds[k].type << " holding " << kLiterals[v];
      }
    }
  }
}
