// Where the CSV reader gets its text: UTF-8 in pieces of any size.
// FileText reads a file in the encoding the import found for it (UTF-8, its
// byte-order mark dropped, or GB18030 decoded to UTF-8); StringText hands
// out a text held in memory (separator detection, tests).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace importer {

enum class TextEncoding { Utf8, Gb18030 };

// "UTF-8" or "GB18030".
const char* EncodingName(TextEncoding encoding) noexcept;

enum class ReadResult {
  Text,         // chunk holds the next piece (never empty)
  End,          // no more text
  BadEncoding,  // the bytes that follow are not text in the encoding
};

class TextSource {
public:
  virtual ~TextSource() = default;
  // Replaces chunk by the next piece of text.
  virtual ReadResult Read(std::string& chunk) = 0;
};

class StringText final : public TextSource {
public:
  explicit StringText(std::string_view text) : m_text(text) {}
  ReadResult Read(std::string& chunk) override;

private:
  std::string_view m_text;
  bool m_given = false;
};

class Gb18030Decoder;

class FileText final : public TextSource {
public:
  // Raises EDALException 2200 when the file cannot be opened. A UTF-8 file
  // is text up to the byte offset textEnd; what lies there reads as
  // BadEncoding (EncodingProbe::FirstBadByte).
  FileText(const std::string& path, TextEncoding encoding, std::uint64_t textEnd = UINT64_MAX);
  ~FileText() override;
  ReadResult Read(std::string& chunk) override;

  // The file's size and the bytes read so far, for progress.
  std::uint64_t Size() const noexcept { return m_size; }
  std::uint64_t BytesRead() const noexcept { return m_read; }

private:
  std::string m_path;
  TextEncoding m_encoding;
  std::uint64_t m_textEnd;
  std::FILE* m_file = nullptr;
  std::uint64_t m_size = 0;
  std::uint64_t m_read = 0;
  std::string m_raw;
  std::unique_ptr<Gb18030Decoder> m_decoder;
  bool m_failed = false;
};

// Reads the file through and finds its encoding: UTF-8 when every byte
// sequence is well-formed UTF-8 (with or without a byte-order mark), else
// GB18030. One piece per Step, so that the caller can show progress.
class EncodingProbe {
public:
  // Raises EDALException 2200 when the file cannot be opened.
  explicit EncodingProbe(const std::string& path);
  ~EncodingProbe();
  EncodingProbe(const EncodingProbe&) = delete;
  EncodingProbe& operator=(const EncodingProbe&) = delete;

  // Reads the next piece; false once the encoding is known.
  bool Step();
  TextEncoding Encoding() const noexcept { return m_encoding; }
  // Whether the file starts with the UTF-8 byte-order mark.
  bool ByteOrderMark() const noexcept { return m_bom; }
  // The offset of the first byte that is not well-formed UTF-8;
  // UINT64_MAX when there is none.
  std::uint64_t FirstBadByte() const noexcept { return m_badAt; }
  std::uint64_t Size() const noexcept { return m_size; }
  std::uint64_t BytesRead() const noexcept { return m_read; }

private:
  // The byte at offset at is not UTF-8: the encoding is GB18030. False.
  bool notUtf8(std::uint64_t at);

  std::string m_path;
  std::FILE* m_file = nullptr;
  std::uint64_t m_size = 0;
  std::uint64_t m_read = 0;
  std::string m_raw;
  TextEncoding m_encoding = TextEncoding::Utf8;
  bool m_bom = false;
  bool m_done = false;
  std::uint64_t m_badAt = UINT64_MAX;
  // The UTF-8 check's state across pieces: continuation bytes still due,
  // and the range the next one must lie in.
  int m_need = 0;
  std::uint64_t m_sequenceStart = 0;
  unsigned char m_low = 0x80;
  unsigned char m_high = 0xBF;
};

}  // namespace importer
