/*
 * Tests the importer's text source. An encoding probe steps through a file and reports its
 * encoding, whether a byte order mark leads it, and the offset of the first byte that breaks
 * UTF-8. A file reader turns GB18030 or UTF-8 files into UTF-8 chunks, and the GB18030 decoder is
 * fed a piece at a time. The file tests first write their bytes into a temporary folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/Gb18030Decoder.h"
#include "importer/TextSource.h"
#include "support/TempDir.h"

using importer::EncodingProbe;
using importer::FileText;
using importer::ReadResult;
using importer::TextEncoding;

namespace {

// "中文,ä€𠀀" in GB18030: two-byte, two-byte, four-byte sequences.
const std::string kGbText = "\xD6\xD0\xCE\xC4,\x81\x30\x8A\x31\xA2\xE3\x95\x32\x82\x36";
const std::string kUtf8Text = "中文,ä€𠀀";

// The probe's three results gathered in one value, so that a table of cases can be checked field
// by field.
struct Probe {
  TextEncoding encoding;
  bool bom;
  std::uint64_t badAt;
};

// Step is called until it returns false, so the results are read only after the whole file has
// been seen; every case writes to the same name p.csv.
Probe probe(const testsupport::TempDir& dir, const std::string& bytes) {
  EncodingProbe p(dir.write("p.csv", bytes));
  while (p.Step()) {
  }
  return {p.Encoding(), p.ByteOrderMark(), p.FirstBadByte()};
}

// Appends chunks while Read reports Text and leaves in last the result that stopped it, End or
// BadEncoding.
std::string readAll(FileText& text, ReadResult& last) {
  std::string all, chunk;
  while ((last = text.Read(chunk)) == ReadResult::Text) all += chunk;
  return all;
}

}  // namespace

// UTF-8 is only what is well formed everywhere in the file; everything
// else is taken for GB18030.
TEST(TextSource, ProbeTakesOnlyWellFormedUtf8ForUtf8) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    bool bom;
    std::uint64_t badAt;
  };
  // badAt is UINT64_MAX where no byte breaks UTF-8, and otherwise the offset of the first bad byte
  // counted with the mark. In "marked but not UTF-8", the 3 mark bytes and "ab\r\n" put it at 3 +
  // 4 = 7; in "bad far in" it lies at 3 << 20 = 3145728.
  const std::vector<Case> cases = {
      {"ASCII", "a,b\r\n", TextEncoding::Utf8, false, UINT64_MAX},
      {"empty", "", TextEncoding::Utf8, false, UINT64_MAX},
      {"UTF-8", kUtf8Text, TextEncoding::Utf8, false, UINT64_MAX},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + kUtf8Text, TextEncoding::Utf8, true, UINT64_MAX},
      {"GB18030", kGbText, TextEncoding::Gb18030, false, 0},
      {"overlong", "ab\xC0\xAF", TextEncoding::Gb18030, false, 2},
      {"surrogate", "a\xED\xA0\x80", TextEncoding::Gb18030, false, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Gb18030, false, 0},
      {"cut at the end", "abc\xE4\xB8", TextEncoding::Gb18030, false, 3},
      {"marked but not UTF-8", "\xEF\xBB\xBF" "ab\r\n\xD6\xD0", TextEncoding::Gb18030, true, 7},
      {"bad far in", std::string(3 << 20, 'x') + "\xFF", TextEncoding::Gb18030, false, 3u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Probe p = probe(dir, c.bytes);
    EXPECT_EQ(p.encoding, c.encoding);
    EXPECT_EQ(p.bom, c.bom);
    EXPECT_EQ(p.badAt, c.badAt);
  }
}

TEST(TextSource, FileTextDecodesGb18030AndDropsTheMark) {
  testsupport::TempDir dir;
  ReadResult last;
  FileText gb(dir.write("gb.csv", kGbText + "\r\n"), TextEncoding::Gb18030);
  EXPECT_EQ(readAll(gb, last), kUtf8Text + "\r\n");
  EXPECT_EQ(last, ReadResult::End);

  FileText marked(dir.write("u.csv", "\xEF\xBB\xBF" + kUtf8Text), TextEncoding::Utf8);
  EXPECT_EQ(readAll(marked, last), kUtf8Text);

  // Bytes that are no GB18030: the text before them, then the fault.
  FileText bad(dir.write("bad.csv", kGbText + "\r\n\xFF\xFF"), TextEncoding::Gb18030);
  EXPECT_EQ(readAll(bad, last), kUtf8Text + "\r\n");
  EXPECT_EQ(last, ReadResult::BadEncoding);

  // A UTF-8 file read only up to a given byte.
  FileText cut(dir.write("cut.csv", "\xEF\xBB\xBF" "ab\r\ncd"), TextEncoding::Utf8, 7);
  EXPECT_EQ(readAll(cut, last), "ab\r\n");
  EXPECT_EQ(last, ReadResult::BadEncoding);
}

// Sequences cut between pieces are completed by the next piece.
TEST(TextSource, Gb18030DecoderJoinsSequencesAcrossPieces) {
  importer::Gb18030Decoder decoder;
  std::string out;
  // Each byte is a piece of its own, so every multi-byte sequence is split. false allows more
  // input to follow, and the last empty call with true checks that nothing is left pending.
  for (char byte : kGbText) ASSERT_TRUE(decoder.Decode(std::string_view(&byte, 1), out, false));
  ASSERT_TRUE(decoder.Decode({}, out, true));
  EXPECT_EQ(out, kUtf8Text);

  importer::Gb18030Decoder cut;
  out.clear();
  // The lone 0x81 is held back as the start of a sequence, so this call succeeds with only "a"
  // written.
  EXPECT_TRUE(cut.Decode("a\x81", out, false));
  EXPECT_FALSE(cut.Decode({}, out, true));  // the file ends inside a sequence
  EXPECT_EQ(out, "a");
}
