/*
 * Turns a file or an in-memory string into UTF-8 pieces for the CSV reader, and reads a file
 * through to choose between UTF-8 and GB18030. FileText and EncodingProbe both open through
 * openFile and pull 1 MiB pieces with readPiece, which advances the byte count they report as
 * progress. FileText hands UTF-8 pieces on with the byte-order mark removed and cut at textEnd,
 * and sends GB18030 pieces through the decoder. EncodingProbe::Step is called until it returns
 * false; its sequence state carries over between pieces, so a sequence may straddle two of them.
 */
#include "importer/TextSource.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dbaccess/SystemText.h"
#include "importer/Gb18030Decoder.h"
#include "importer/ImportError.h"

namespace importer {
namespace {

// 2^20 = 1,048,576 bytes per read.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A size the filesystem cannot report becomes 0 instead of an error, so only the progress total is
// lost.
std::FILE* openFile(const std::string& path, std::uint64_t& size) {
  std::FILE* file = dbaccess::OpenFileUtf8(path, "rb");
  if (!file) throw ImportError(kFileUnreadable, "Cannot read \"" + path + "\": " + std::strerror(errno));
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(dbaccess::PathOfUtf8(path), error);
  size = error ? 0 : static_cast<std::uint64_t>(bytes);
  return file;
}

// Replaces raw by the next piece of the file; false at its end.
bool readPiece(std::FILE* file, const std::string& path, std::string& raw, std::uint64_t& read) {
  // Grows to a full piece, then shrinks to what fread gave. An error is raised only when nothing
  // was read, so a failure after a partial read shows on the next call.
  raw.resize(kPieceSize);
  const std::size_t n = std::fread(raw.data(), 1, raw.size(), file);
  raw.resize(n);
  if (n == 0 && std::ferror(file))
    throw ImportError(kFileUnreadable, "Cannot read \"" + path + "\": " + std::strerror(errno));
  read += n;
  return n > 0;
}

}  // namespace

const char* EncodingName(TextEncoding encoding) noexcept {
  return encoding == TextEncoding::Utf8 ? "UTF-8" : "GB18030";
}

// Hands out the whole text once; an empty text gives End at once, which keeps a Text chunk from
// ever being empty.
ReadResult StringText::Read(std::string& chunk) {
  if (m_given || m_text.empty()) return ReadResult::End;
  m_given = true;
  chunk.assign(m_text);
  return ReadResult::Text;
}

FileText::FileText(const std::string& path, TextEncoding encoding, std::uint64_t textEnd)
    : m_path(path), m_encoding(encoding), m_textEnd(textEnd) {
  m_file = openFile(path, m_size);
  // Only GB18030 gets a decoder; the UTF-8 path never touches m_decoder.
  if (m_encoding == TextEncoding::Gb18030) m_decoder = std::make_unique<Gb18030Decoder>();
}

FileText::~FileText() {
  if (m_file) std::fclose(m_file);
}

ReadResult FileText::Read(std::string& chunk) {
  // After a failure, every later call gives BadEncoding without reading.
  if (m_failed) return ReadResult::BadEncoding;
  for (;;) {
    const std::uint64_t start = m_read;
    const bool more = readPiece(m_file, m_path, m_raw, m_read);
    if (m_encoding == TextEncoding::Utf8) {
      // This piece starts at or past textEnd, so the text is over. With the default UINT64_MAX
      // this never happens.
      if (start >= m_textEnd) {
        m_failed = true;
        return ReadResult::BadEncoding;
      }
      if (!more) return ReadResult::End;
      // Cuts the piece at textEnd: with textEnd 1,048,580, the second piece starts at 1,048,576
      // and keeps 4 bytes.
      if (m_read > m_textEnd) m_raw.resize(static_cast<std::size_t>(m_textEnd - start));
      const bool first = start == 0;
      std::string_view piece(m_raw);
      if (first && piece.substr(0, kByteOrderMark.size()) == kByteOrderMark) piece.remove_prefix(kByteOrderMark.size());
      if (piece.empty()) {
        // An empty piece is never handed out. Pulling m_read back to textEnd makes the next pass
        // see start == textEnd and report BadEncoding. A file holding only the mark loops once
        // more and ends with End.
        if (m_read > m_textEnd) m_read = m_textEnd;  // the bad byte comes next
        continue;
      }
      chunk.assign(piece);
      return ReadResult::Text;
    }
    chunk.clear();
    // The last flag tells the decoder that the input is over. On failure, text decoded before the
    // bad bytes still comes back as Text, and the next call gives BadEncoding.
    if (!m_decoder->Decode(m_raw, chunk, !more)) {
      m_failed = true;
      return chunk.empty() ? ReadResult::BadEncoding : ReadResult::Text;
    }
    // No output yet, with input still left: read another piece.
    if (!chunk.empty()) return ReadResult::Text;
    if (!more) return ReadResult::End;
  }
}

EncodingProbe::EncodingProbe(const std::string& path) : m_path(path) { m_file = openFile(path, m_size); }

EncodingProbe::~EncodingProbe() {
  if (m_file) std::fclose(m_file);
}

bool EncodingProbe::notUtf8(std::uint64_t at) {
  m_encoding = TextEncoding::Gb18030;
  m_badAt = at;
  m_done = true;
  return false;
}

// A byte-wise check of well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF), with a fast path over ASCII. Its state carries
// over from piece to piece.
bool EncodingProbe::Step() {
  if (m_done) return false;
  const bool first = m_read == 0;
  if (!readPiece(m_file, m_path, m_raw, m_read)) {
    m_done = true;
    // The file ends inside a sequence, so the bad byte is that sequence's lead.
    if (m_need > 0) return notUtf8(m_sequenceStart);  // the file ends inside a sequence
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(m_raw.data());
  std::size_t i = 0;
  const std::size_t n = m_raw.size();
  if (first && m_raw.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
    m_bom = true;
    i = kByteOrderMark.size();
  }
  while (i < n) {
    if (m_need == 0) {
      // Tests eight bytes at once (memcpy, so alignment does not matter). Any high bit stops the
      // loop, and the byte-wise code below finds which byte it was.
      while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
      }
      if (i >= n) break;
      const unsigned char c = p[i++];
      if (c < 0x80) continue;
      // m_read - n is where this piece starts. In the second piece, a lead at i - 1 = 10 lies at
      // 1,048,586.
      m_sequenceStart = m_read - n + i - 1;
      m_low = 0x80;
      m_high = 0xBF;
      // C0 and C1 would be overlong. E0 needs A0 or more and ED at most 9F (no surrogates). F0
      // needs 90 or more and F4 at most 8F (nothing past U+10FFFF). F5 to FF and stray
      // continuation bytes fall to the else branch.
      if (c >= 0xC2 && c <= 0xDF) {
        m_need = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        m_need = 2;
        if (c == 0xE0) m_low = 0xA0;
        if (c == 0xED) m_high = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        m_need = 3;
        if (c == 0xF0) m_low = 0x90;
        if (c == 0xF4) m_high = 0x8F;
      } else {
        return notUtf8(m_read - n + i - 1);
      }
    } else {
      const unsigned char c = p[i++];
      // A continuation byte out of range blames its lead byte. The narrowed range holds for the
      // first continuation only and is reset to 80–BF after it.
      if (c < m_low || c > m_high) return notUtf8(m_sequenceStart);
      m_low = 0x80;
      m_high = 0xBF;
      --m_need;
    }
  }
  // More remains to read, even if this piece ended inside a sequence.
  return true;
}

}  // namespace importer
