// The type table: every rule, its defaults and the limits between rules.
#include <gtest/gtest.h>

#include <string>

#include "grid/TypeTable.h"

using grid::ColumnKind;
using grid::DescribeType;
using K = grid::ColumnKind;

namespace {

// One expected outcome of DescribeType for a declared type text. Size, precision, scale and fixed
// default to zero or false, so a case lists only the facts it expects to be set; kind has no
// default, so every entry must name one. For example, {"VARCHAR(40)", dtAnsiString, 40} also
// expects precision 0, scale 0 and a length that is not fixed.
struct Case {
  const char* declared;
  ColumnKind kind;
  int size = 0;
  int precision = 0;
  int scale = 0;
  bool fixed = false;
};

}  // namespace

// The cases follow the table's rules in the order the group comments number them. Several pairs
// sit on either side of a limit: FLOAT(16) stays a double while FLOAT(17) becomes a decimal,
// LONGTEXT(32766) is a sized string while LONGTEXT(32767) is a memo, and NUMBER(20) is an integer
// while NUMBER(21) is a formatted decimal. Moving a limit by one therefore makes one case of such
// a pair fail.
TEST(TypeTable, EveryRuleInOrder) {
  const Case cases[] = {
      // 2 booleans
      {"BIT", K::dtBoolean}, {"bool", K::dtBoolean}, {"BOOLEAN", K::dtBoolean}, {"LOGICAL", K::dtBoolean},
      {"YESNO", K::dtBoolean},
      // 3-10 integers, signed and unsigned
      {"TINYINT", K::dtSByte}, {"SHORTINT", K::dtSByte}, {"INT8", K::dtSByte}, {"TINYINT UNSIGNED", K::dtByte},
      {"BYTE", K::dtByte}, {"UINT8", K::dtByte},
      {"SMALLINT", K::dtInt16}, {"INT16", K::dtInt16}, {"SMALLINT UNSIGNED", K::dtUInt16},
      {"WORD", K::dtUInt16}, {"UINT16", K::dtUInt16}, {"YEAR", K::dtUInt16},
      {"MEDIUMINT", K::dtInt32}, {"INTEGER", K::dtInt32}, {"int", K::dtInt32}, {"INT32", K::dtInt32},
      {"INT UNSIGNED", K::dtUInt32}, {"UNSIGNED INT", K::dtUInt32}, {"INT(11)", K::dtInt32},
      {"LONGWORD", K::dtUInt32}, {"UINT32", K::dtUInt32},
      {"BIGINT", K::dtInt64}, {"INT64", K::dtInt64}, {"COUNTER", K::dtInt64}, {"AUTOINCREMENT", K::dtInt64},
      {"IDENTITY", K::dtInt64}, {"UNSIGNED BIGINT", K::dtUInt64}, {"BIGINT UNSIGNED", K::dtUInt64},
      {"LONGLONGWORD", K::dtUInt64}, {"UINT64", K::dtUInt64},
      // 11 floating point; 17 digits and more are decimals
      {"FLOAT", K::dtDouble}, {"REAL", K::dtDouble}, {"DOUBLE", K::dtDouble},
      {"DOUBLE PRECISION", K::dtDouble}, {"SINGLE", K::dtSingle}, {"SINGLE PRECISION", K::dtSingle},
      {"FLOAT(16)", K::dtDouble, 0, 16}, {"FLOAT(17)", K::dtBCD, 0, 17}, {"FLOAT(17,5)", K::dtFmtBCD, 0, 17, 5},
      {"FLOAT(53)", K::dtFmtBCD, 0, 53}, {"DOUBLE WIDE", K::dtWideString, grid::MaxStringSize},
      // 12 decimals: scale 0 picks an integer kind by precision
      {"NUMERIC", K::dtInt64}, {"DECIMAL(2)", K::dtSByte}, {"DECIMAL(4,0)", K::dtInt16}, {"DEC(9)", K::dtInt32},
      {"NUMBER(20)", K::dtInt64}, {"NUMBER(21)", K::dtFmtBCD, 0, 21}, {"UNSIGNED DECIMAL(3)", K::dtByte},
      {"DECIMAL UNSIGNED(5)", K::dtUInt16}, {"UNSIGNED NUMERIC(10)", K::dtUInt32},
      {"NUMERIC UNSIGNED(21)", K::dtUInt64}, {"UNSIGNED NUMERIC(22)", K::dtFmtBCD, 0, 22},
      {"DECIMAL(2) UNSIGNED", K::dtSByte},  // words after the arguments are not read {"DECIMAL(10,2)", K::dtBCD, 0, 10, 2},
      {"DECIMAL(18,4)", K::dtBCD, 0, 18, 4}, {"DECIMAL(19,4)", K::dtFmtBCD, 0, 19, 4},
      {"NUMERIC(5,5)", K::dtFmtBCD, 0, 5, 5}, {"DECIMAL(x,2)", K::dtBCD, 0, 10, 2},
      // 13 currency
      {"MONEY", K::dtCurrency, 0, 19, 4}, {"SMALLMONEY", K::dtCurrency, 0, 19, 4},
      {"CURRENCY(10,2)", K::dtCurrency, 0, 10, 2}, {"FINANCIAL", K::dtCurrency, 0, 19, 4},
      // 14-18 dates, times, intervals
      {"DATE", K::dtDate}, {"SMALLDATE", K::dtDate}, {"DATETIME", K::dtDateTime},
      {"SMALLDATETIME", K::dtDateTime}, {"TIMESTAMP", K::dtDateTimeStamp}, {"TIME", K::dtTime},
      {"INTERVAL", K::dtTimeIntervalFull},
      // 19-22 text
      {"CHAR", K::dtAnsiString, 32767, 0, 0, true}, {"CHARACTER(10)", K::dtAnsiString, 10, 0, 0, true},
      {"VARCHAR", K::dtAnsiString, 32767}, {"VARCHAR(40)", K::dtAnsiString, 40},
      {"VARCHAR2(8)", K::dtAnsiString, 8}, {"TYNITEXT", K::dtAnsiString, 32767},
      {"CHARACTER VARYING(20)", K::dtAnsiString, 20}, {"VARCHAR(40000)", K::dtMemo},
      {"NCHAR", K::dtWideString, 1, 0, 0, true}, {"NATIONAL CHAR(5)", K::dtWideString, 5, 0, 0, true},
      {"NVARCHAR", K::dtWideString, 32767}, {"NVARCHAR2(9)", K::dtWideString, 9}, {"STRING", K::dtWideString, 32767},
      {"NATIONAL CHARACTER VARYING(7)", K::dtWideString, 7}, {"NATIONAL VARYING CHAR", K::dtWideString, 32767},
      {"NCHAR(40000)", K::dtWideMemo}, {"CHAR FOO", K::dtWideString, 32767},
      // 23-24 bytes
      {"RAW(16)", K::dtByteString, 16}, {"TYNIBLOB", K::dtByteString, 32767}, {"VARBINARY", K::dtByteString, 32767},
      {"BINARY(8)", K::dtByteString, 8, 0, 0, true}, {"BINARY VARYING(8)", K::dtByteString, 8},
      {"VARBINARY(40000)", K::dtBlob}, {"BLOB", K::dtBlob}, {"BLOB(100)", K::dtByteString, 100},
      {"BLOB(32767)", K::dtBlob}, {"MEDIUMBLOB", K::dtBlob}, {"LONGBLOB", K::dtBlob}, {"GENERAL", K::dtBlob},
      {"LONGVARBINARY", K::dtBlob}, {"OLEOBJECT", K::dtBlob}, {"TINYBLOB", K::dtBlob}, {"IMAGE", K::dtBlob},
      {"GRAPHIC", K::dtBlob}, {"PICTURE", K::dtBlob}, {"PHOTO", K::dtBlob}, {"LONG RAW", K::dtBlob},
      {"LONG BINARY(10)", K::dtByteString, 10},
      // 25-26 long text: they differ at exactly 32767
      {"MEDIUMTEXT", K::dtMemo}, {"LONGTEXT", K::dtMemo}, {"LONGTEXT(32767)", K::dtMemo},
      {"LONGTEXT(32766)", K::dtAnsiString, 32766}, {"CLOB", K::dtMemo}, {"MEMO", K::dtMemo}, {"NOTE", K::dtMemo},
      {"LONGCHAR", K::dtMemo}, {"LONGVARCHAR", K::dtMemo}, {"TINYTEXT", K::dtMemo}, {"LONG", K::dtMemo},
      {"LONG TEXT", K::dtMemo}, {"TEXT", K::dtWideMemo}, {"TEXT(32767)", K::dtWideString, 32767},
      {"TEXT(32768)", K::dtWideMemo}, {"TEXT(0)", K::dtWideMemo}, {"NTEXT", K::dtWideMemo}, {"WTEXT", K::dtWideMemo},
      {"NCLOB", K::dtWideMemo}, {"NMEMO", K::dtWideMemo}, {"LONGWCHAR", K::dtWideMemo},
      {"LONGWVARCHAR", K::dtWideMemo}, {"HTML", K::dtWideMemo}, {"LONG NTEXT", K::dtWideMemo},
      {"NATIONAL TEXT", K::dtWideMemo},
      // 27-29
      {"XML", K::dtXML}, {"XMLTYPE", K::dtXML}, {"XMLDATA", K::dtXML}, {"GUID", K::dtGUID},
      {"UNIQUEIDENTIFIER", K::dtGUID}, {"", K::dtWideString, 32767}, {"JSON", K::dtWideString, 32767},
      {"FOO(40000)", K::dtWideMemo}, {"  varchar ( 12 ) ", K::dtAnsiString, 12},
  };
  // Every case is described under the same column name "col", which is not one of the
  // row-identifier names. That is why the rowId check below must stay false for all of them,
  // INTEGER included.
  for (const Case& c : cases) {
    const grid::TypeFacts f = DescribeType("col", c.declared);
    // Kinds are compared by the names KindName gives them, so a failing case prints readable names
    // next to the declared text.
    EXPECT_EQ(grid::KindName(f.kind), grid::KindName(c.kind)) << c.declared;
    EXPECT_EQ(f.size, c.size) << c.declared;
    EXPECT_EQ(f.precision, c.precision) << c.declared;
    EXPECT_EQ(f.scale, c.scale) << c.declared;
    // Only the CHAR, CHARACTER(n), NCHAR, NATIONAL CHAR(n) and BINARY(n) cases expect a fixed
    // length. The VARCHAR, VARYING and default cases must report false.
    EXPECT_EQ(f.fixedLength, c.fixed) << c.declared;
    EXPECT_FALSE(f.rowId) << c.declared;
  }
}

// The row-identifier flag depends on both the column name and the declared text. Each of the four
// names declared INTEGER gives dtInt64 with rowId set; the two checks after the loop show that
// either half alone is not enough.
TEST(TypeTable, RowIdentifierNeedsItsNameAndInteger) {
  for (const char* name : {"rowid", "ROWID", "_rowid_", "oid"}) {
    const grid::TypeFacts f = DescribeType(name, "INTEGER");
    EXPECT_EQ(f.kind, K::dtInt64) << name;
    EXPECT_TRUE(f.rowId) << name;
  }
  // The declared text must be INTEGER itself. INT is mapped to dtInt32 by the table, like INTEGER,
  // yet it leaves the flag unset even under the name rowid.
  EXPECT_FALSE(DescribeType("rowid", "INT").rowId);
  // Without a row-identifier name, INTEGER keeps its ordinary rule and stays dtInt32, so the
  // dtInt64 in the loop comes from the name.
  EXPECT_EQ(DescribeType("id", "INTEGER").kind, K::dtInt32);  // a plain INTEGER column
}
