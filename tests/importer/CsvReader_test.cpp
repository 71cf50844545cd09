/*
 * Tests CsvReader on its own, without a database. PiecesText hands the input out in fixed-size
 * chunks, and the records helper renders each record as its start line and fields, so one expected
 * list checks splitting, quoting and line counting at every chunk boundary. Faults are checked by
 * code and message, and DetectSeparator is tested directly on sample texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "importer/CsvReader.h"
#include "importer/ImportError.h"

using importer::CsvReader;
using importer::ReadResult;

namespace {

// A text handed out in pieces of n bytes, so that every place a piece can
// end is tried.
class PiecesText final : public importer::TextSource {
public:
  PiecesText(std::string text, std::size_t n) : m_text(std::move(text)), m_n(n) {}
  // Returns End only after all the text has been handed out; the last piece may be shorter than n.
  ReadResult Read(std::string& chunk) override {
    if (m_at >= m_text.size()) return ReadResult::End;
    chunk = m_text.substr(m_at, m_n);
    m_at += chunk.size();
    return ReadResult::Text;
  }

private:
  std::string m_text;
  std::size_t m_n;
  std::size_t m_at = 0;
};

// Records as "line:field|field", a quoted field in <>, e.g. "1:a|<b,c>".
std::vector<std::string> records(const std::string& text, std::size_t piece, char separator = ',') {
  PiecesText source(text, piece);
  CsvReader reader(source, separator);
  std::vector<std::string> out;
  while (reader.Next()) {
    std::string r = std::to_string(reader.RecordLine()) + ":";
    for (std::size_t i = 0; i < reader.FieldCount(); ++i) {
      const importer::CsvField& f = reader.Fields()[i];
      r += (i ? "|" : "") + (f.quoted ? "<" + f.text + ">" : f.text);
    }
    out.push_back(r);
  }
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> expected;
};

struct Fault {
  const char* name;
  std::string text;
  int code;
  std::string message;  // after the layer's prefix
};

}  // namespace

TEST(CsvReader, RecordsFieldsAndLinesAtEveryPieceBoundary) {
  // An empty line is one record with one empty field and a lone line end is such a record too,
  // while empty input gives none; CR, LF and CR LF each end one line.
  const std::vector<Case> cases = {
      {"plain", "a,b\r\nc,d\r\n", {"1:a|b", "2:c|d"}},
      {"no final line end", "a,b\r\nc,d", {"1:a|b", "2:c|d"}},
      {"LF and CR line ends", "a\nb\rc\r\nd", {"1:a", "2:b", "3:c", "4:d"}},
      {"empty fields", ",a,,\r\n", {"1:|a||"}},
      {"empty line", "a\r\n\r\nb\r\n", {"1:a", "2:", "3:b"}},
      {"quoted separators and doubled quotes", "\"a,b\",\"say \"\"hi\"\"\"\r\n", {"1:<a,b>|<say \"hi\">"}},
      {"quoted line ends count as lines", "\"1\r\n2\n3\r4\",x\r\ny\r\n", {"1:<1\r\n2\n3\r4>|x", "5:y"}},
      {"quoted empty", "\"\",,\"\"\r\n", {"1:<>||<>"}},
      {"quote inside an unquoted field", "ab\"c,d\r\n", {"1:ab\"c|d"}},
      {"spaces kept", " a , b \r\n", {"1: a | b "}},
      {"Chinese", "名字,\"中,文\"\r\n", {"1:名字|<中,文>"}},
      {"CR LF after a quoted field", "\"a\"\r\n\"b\"", {"1:<a>", "2:<b>"}},
      {"nothing", "", {}},
      {"one line end", "\r\n", {"1:"}},
  };
  for (const Case& c : cases) {
    // Pieces of 1, 2 and 3 bytes split every CR LF pair, doubled quote and multi-byte character
    // across reads; 1000 hands each text over in a single piece.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(records(c.text, piece), c.expected);
    }
  }
  // Only the given separator splits; the other character stays part of a field.
  EXPECT_EQ(records("a;b\tc;d\r\n", 4, ';'), (std::vector<std::string>{"1:a|b\tc|d"}));
  EXPECT_EQ(records("a;b\tc;d\r\n", 4, '\t'), (std::vector<std::string>{"1:a;b|c;d"}));
}

TEST(CsvReader, FaultsNameTheirLine) {
  const std::vector<Fault> faults = {
      {"unclosed quote", "a,b\r\nc,\"d\r\ne,f\r\n", importer::kUnclosedQuote,
       "Line 2: a quoted field is not closed before the end of the file"},
      {"text after a closing quote", "a\r\n\"b\r\nc\"x,y\r\n", importer::kTextAfterQuote,
       "Line 3: text follows the closing quote of a field"},
  };
  for (const Fault& f : faults) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{1000}}) {
      SCOPED_TRACE(f.name);
      try {
        records(f.text, piece);
        ADD_FAILURE() << "no error";
      } catch (const dbaccess::DalError& e) {
        // The code is checked on its own, and the message must carry the layer prefix and that
        // code before the text.
        EXPECT_EQ(e.code(), f.code);
        EXPECT_EQ(e.message(), "[DAL][Import]-" + std::to_string(f.code) + ". " + f.message);
      }
    }
  }
}

TEST(CsvReader, SeparatorIsTheOneThatSplitsTheRecordsAlike) {
  struct Sample {
    std::string text;
    bool complete;
    char expected;
  };
  const std::vector<Sample> samples = {
      {"a,b,c\r\n1,2,3\r\n", true, ','},
      {"a;b;c\r\n1,5;2;3\r\n", true, ';'},
      {"a\tb\r\n\"x,y\"\t2\r\n", true, '\t'},
      {"name;note\r\nx;\"a,b,c\"\r\n", true, ';'},
      {"single\r\nvalue\r\n", true, ','},
      {"a,b\r\n1,2\r\n3,4,5;6", false, ','},  // the last record may be cut: not counted
      {"a;b,c\r\n", true, ','},                 // a tie goes to the comma
      {"", true, ','},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(CsvReader::DetectSeparator(s.text, s.complete), s.expected);
  }
}
