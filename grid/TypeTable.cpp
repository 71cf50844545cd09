// The type table. A declared type is split into a type word, a second word
// and arguments:
//   - with "(", the type word is the text before it and the arguments the
//     text between "(" and ")"; otherwise the whole text is the type word;
//   - a type word holding a space is cut at its first space, the rest being
//     the second word; "UNSIGNED X" reads as "X UNSIGNED".
// Words are compared upper-cased and trimmed. Length, precision and scale
// arguments that are empty or not decimal numbers take the rule's defaults.
#include "grid/TypeTable.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

#include "dbaccess/TextUtil.h"

namespace grid {
namespace {

using K = ColumnKind;

// word and second are upper-cased, since second is cut from the upper-cased word; args is only
// trimmed.
struct SplitType {
  std::string word;
  std::string second;
  std::string args;
};

SplitType splitType(const std::string& declared) {
  SplitType t;
  const auto open = declared.find('(');
  if (open != std::string::npos) {
    t.word = dbaccess::upperAscii(dbaccess::trimSpaces(std::string_view(declared).substr(0, open)));
    // Without a closing ")" the arguments run to the end of the text, so "DECIMAL(10,2" still
    // gives args "10,2"; any text after ")" is ignored.
    const auto close = declared.find(')', open + 1);
    const auto len = close == std::string::npos ? std::string::npos : close - open - 1;
    t.args = dbaccess::trimSpaces(std::string_view(declared).substr(open + 1, len));
  } else {
    t.word = dbaccess::upperAscii(dbaccess::trimSpaces(declared));
  }
  // "DOUBLE PRECISION" gives word DOUBLE and second PRECISION; "NATIONAL CHARACTER VARYING" gives
  // second "CHARACTER VARYING"; "UNSIGNED BIGINT" ends as word BIGINT, second UNSIGNED.
  const auto space = t.word.find(' ');
  if (space != std::string::npos) {
    t.second = dbaccess::trimSpaces(std::string_view(t.word).substr(space + 1));
    t.word.resize(space);
    if (t.word == "UNSIGNED" && !t.second.empty()) std::swap(t.word, t.second);
  }
  return t;
}

// A decimal number of digits only that fits an int, else fallback.
int numberOr(std::string_view text, int fallback) {
  const std::string s = dbaccess::trimSpaces(text);
  // Signs, blanks inside, exponents and fractions all fall back: "+5", "1 0" and "1e3" give
  // fallback.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return fallback;
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // A run of digits too large for an int makes from_chars fail, so "99999999999" also gives
  // fallback.
  return r.ec == std::errc() ? v : fallback;
}

// "10,2" gives precision 10 and scale 2; "10" keeps scale at defScale; ",2" gives defPrecision and
// scale 2; empty args give both defaults.
void precisionScale(const std::string& args, int defPrecision, int defScale, TypeFacts& f) {
  const auto comma = args.find(',');
  f.precision = numberOr(std::string_view(args).substr(0, comma), defPrecision);
  f.scale = comma == std::string::npos ? defScale : numberOr(std::string_view(args).substr(comma + 1), defScale);
}

bool isOneOf(const std::string& w, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (w == n) return true;
  return false;
}

TypeFacts kindOnly(K kind) {
  TypeFacts f;
  f.kind = kind;
  return f;
}

TypeFacts sized(K kind, int size, bool fixed = false) {
  TypeFacts f;
  f.kind = kind;
  f.size = size;
  f.fixedLength = fixed;
  return f;
}

// Rule 11 and the decimal branch of rule 12.
K decimalKind(const TypeFacts& f) {
  // Exceeding either limit is enough for dtFmtBCD; e.g. scale above MaxBcdScale with a small
  // precision.
  return f.precision > MaxBcdPrecision || f.scale > MaxBcdScale ? K::dtFmtBCD : K::dtBCD;
}

// Rule 12 with scale 0: the smallest integer kind for the precision.
bool integerForPrecision(int precision, bool isUnsigned, K& kind) {
  struct Step {
    int upTo;
    K kind;
  };
  static constexpr Step kSigned[] = {{2, K::dtSByte}, {4, K::dtInt16}, {9, K::dtInt32}, {20, K::dtInt64}};
  static constexpr Step kUnsigned[] = {{3, K::dtByte}, {5, K::dtUInt16}, {10, K::dtUInt32}, {21, K::dtUInt64}};
  for (const Step& s : isUnsigned ? kUnsigned : kSigned) {
    if (precision <= s.upTo) {
      kind = s.kind;
      return true;
    }
  }
  return false;
}

// Rules 2 to 28 in order; nothing when none matches.
bool matchRule(const SplitType& t, TypeFacts& f) {
  const std::string& w = t.word;
  const std::string& s = t.second;
  const bool isUnsigned = s == "UNSIGNED";
  const bool noSecond = s.empty();
  auto pick = [&f](const TypeFacts& v) {
    f = v;
    return true;
  };

  if (isOneOf(w, {"BIT", "BOOL", "BOOLEAN", "LOGICAL", "YESNO"})) return pick(kindOnly(K::dtBoolean));
  if (isOneOf(w, {"TINYINT", "SHORTINT", "INT8"}))
    return pick(kindOnly(isUnsigned ? K::dtByte : K::dtSByte));
  if (isOneOf(w, {"BYTE", "UINT8"})) return pick(kindOnly(K::dtByte));
  if (isOneOf(w, {"SMALLINT", "INT16"})) return pick(kindOnly(isUnsigned ? K::dtUInt16 : K::dtInt16));
  if (isOneOf(w, {"WORD", "UINT16", "YEAR"})) return pick(kindOnly(K::dtUInt16));
  if (isOneOf(w, {"MEDIUMINT", "INTEGER", "INT", "INT32"}))
    return pick(kindOnly(isUnsigned ? K::dtUInt32 : K::dtInt32));
  if (isOneOf(w, {"LONGWORD", "UINT32"})) return pick(kindOnly(K::dtUInt32));
  if (isOneOf(w, {"BIGINT", "INT64", "COUNTER", "AUTOINCREMENT", "IDENTITY"}))
    return pick(kindOnly(isUnsigned ? K::dtUInt64 : K::dtInt64));
  if (isOneOf(w, {"LONGLONGWORD", "UINT64"})) return pick(kindOnly(K::dtUInt64));

  // FLOAT and REAL take any second word, DOUBLE and SINGLE only none or PRECISION. With the
  // default precision 0 the kind is floating; FLOAT(20,2) reaches decimalKind instead.
  if (isOneOf(w, {"FLOAT", "REAL"}) || (isOneOf(w, {"DOUBLE", "SINGLE"}) && (noSecond || s == "PRECISION"))) {
    precisionScale(t.args, 0, 0, f);
    if (f.precision < 17) f.kind = w == "SINGLE" ? K::dtSingle : K::dtDouble;
    else f.kind = decimalKind(f);
    return true;
  }
  // Plain NUMERIC takes precision 10 and scale 0, so it becomes dtInt64.
  if (isOneOf(w, {"DECIMAL", "DEC", "NUMERIC", "NUMBER"})) {
    precisionScale(t.args, 10, 0, f);
    K integer{};
    if (f.scale == 0 && integerForPrecision(f.precision, isUnsigned, integer)) {
      // The integer branch resets f, so no precision or scale is kept for an integer kind; the
      // decimal branch keeps both.
      f = kindOnly(integer);
    } else {
      f.kind = decimalKind(f);
    }
    return true;
  }
  if (isOneOf(w, {"MONEY", "SMALLMONEY", "CURRENCY", "FINANCIAL"})) {
    // The precision and scale, 19 and 4 unless given, stay in f for dtCurrency.
    precisionScale(t.args, 19, 4, f);
    f.kind = K::dtCurrency;
    return true;
  }
  if (isOneOf(w, {"DATE", "SMALLDATE"})) return pick(kindOnly(K::dtDate));
  if (isOneOf(w, {"DATETIME", "SMALLDATETIME"})) return pick(kindOnly(K::dtDateTime));
  if (w == "TIMESTAMP") return pick(kindOnly(K::dtDateTimeStamp));
  if (w == "TIME") return pick(kindOnly(K::dtTime));
  if (w == "INTERVAL") return pick(kindOnly(K::dtTimeIntervalFull));

  const bool isChar = isOneOf(w, {"CHAR", "CHARACTER"});
  // CHAR with VARYING moves on to the next rule; CHAR with any other second word matches neither
  // rule here.
  if (isChar && noSecond) return pick(sized(K::dtAnsiString, numberOr(t.args, MaxStringSize), true));
  if (isOneOf(w, {"VARCHAR", "VARCHAR2", "TYNITEXT"}) || (isChar && s == "VARYING"))
    return pick(sized(K::dtAnsiString, numberOr(t.args, MaxStringSize)));
  // A bare NCHAR has length 1, where a bare CHAR takes MaxStringSize.
  if (w == "NCHAR" || (w == "NATIONAL" && isOneOf(s, {"CHAR", "CHARACTER"})))
    return pick(sized(K::dtWideString, numberOr(t.args, 1), true));
  if (isOneOf(w, {"NVARCHAR", "NVARCHAR2", "STRING"}) ||
      (w == "NATIONAL" && isOneOf(s, {"CHAR VARYING", "CHARACTER VARYING", "VARYING CHAR", "VARYING CHARACTER"})))
    return pick(sized(K::dtWideString, numberOr(t.args, MaxStringSize)));
  if (isOneOf(w, {"RAW", "TYNIBLOB", "VARBINARY"}) || (w == "BINARY" && (noSecond || s == "VARYING")))
    return pick(sized(K::dtByteString, numberOr(t.args, MaxStringSize), w == "BINARY" && noSecond));

  // Rules 24 to 26: a length below the limit keeps a sized kind.
  const int length = numberOr(t.args, 0);
  if (isOneOf(w, {"BLOB", "MEDIUMBLOB", "LONGBLOB", "GENERAL", "LONGVARBINARY", "OLEOBJECT", "TINYBLOB", "IMAGE",
                  "GRAPHIC", "PICTURE", "PHOTO"}) ||
      (w == "LONG" && isOneOf(s, {"BINARY", "RAW"})))
    return pick(length > 0 && length < MaxStringSize ? sized(K::dtByteString, length) : kindOnly(K::dtBlob));
  if (isOneOf(w, {"MEDIUMTEXT", "LONGTEXT", "CLOB", "MEMO", "NOTE", "LONGCHAR", "LONGVARCHAR", "TINYTEXT"}) ||
      (w == "LONG" && (noSecond || s == "TEXT")))
    return pick(length > 0 && length < MaxStringSize ? sized(K::dtAnsiString, length) : kindOnly(K::dtMemo));
  if (isOneOf(w, {"TEXT", "NTEXT", "WTEXT", "NCLOB", "NMEMO", "LONGWCHAR", "LONGWVARCHAR", "HTML"}) ||
      (w == "LONG" && isOneOf(s, {"NTEXT", "WTEXT"})) || (w == "NATIONAL" && s == "TEXT"))
    return pick(length > 0 && length <= MaxStringSize ? sized(K::dtWideString, length) : kindOnly(K::dtWideMemo));

  if (isOneOf(w, {"XMLDATA", "XMLTYPE", "XML"})) return pick(kindOnly(K::dtXML));
  if (isOneOf(w, {"GUID", "UNIQUEIDENTIFIER"})) return pick(kindOnly(K::dtGUID));
  // An unmatched type leaves f untouched for the caller's default.
  return false;
}

bool isRowIdName(const std::string& name) {
  // The three names are compared without regard to letter case.
  return dbaccess::equalsNoCase(name, "ROWID") || dbaccess::equalsNoCase(name, "_ROWID_") ||
         dbaccess::equalsNoCase(name, "OID");
}

}  // namespace

TypeFacts DescribeType(const std::string& columnName, const std::string& declaredType) {
  const SplitType t = splitType(declaredType);
  TypeFacts f;
  // Only the type word counts, so "INTEGER UNSIGNED" on a column named rowid also becomes this
  // row-identifier kind, while "INT" goes through the rules.
  if (isRowIdName(columnName) && t.word == "INTEGER") {
    f.kind = K::dtInt64;
    f.rowId = true;
    return f;
  }
  // An unknown type such as "FOO(30)" becomes dtWideString with size 30, or MaxStringSize without
  // a number.
  if (!matchRule(t, f)) f = sized(K::dtWideString, numberOr(t.args, MaxStringSize));

  // Text and byte columns longer than the limit are long data; long data
  // has no size.
  if (f.size > MaxStringSize) {
    if (f.kind == K::dtAnsiString) f.kind = K::dtMemo;
    else if (f.kind == K::dtWideString) f.kind = K::dtWideMemo;
    else if (f.kind == K::dtByteString) f.kind = K::dtBlob;
  }
  // This clears size and the fixed flag for every kind IsLongDataKind counts, whether picked by a
  // rule or turned long just above.
  if (IsLongDataKind(f.kind)) {
    f.size = 0;
    f.fixedLength = false;
  }
  return f;
}

}  // namespace grid
