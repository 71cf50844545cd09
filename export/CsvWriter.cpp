/*
 * Writes CSV records into a buffer that starts with a byte order mark and is written to disk once
 * a record ends with 1 MB or more pending. Field and Null put a comma before every value but the
 * first of a record, EndRecord ends the record with CR LF, and Close writes what remains and
 * closes the file. Write errors throw with the path and errno's message.
 */
#include "export/CsvWriter.h"

#include <cerrno>
#include <cstring>

#include "dbaccess/SystemText.h"
#include "export/OleError.h"

namespace exporter {
namespace {

constexpr std::size_t kFlushAt = std::size_t{1} << 20;
constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

[[noreturn]] void fail(const std::string& path, int error) {
  throw OleError::raised("Cannot write \"" + path + "\": " + std::strerror(error));
}

}  // namespace

CsvWriter::CsvWriter(std::string path) : m_path(std::move(path)) {
  m_file = dbaccess::OpenFileUtf8(m_path, "wb");
  if (!m_file) fail(m_path, errno);
  // The extra room leaves space for the record that crosses the flush threshold.
  m_buffer.reserve(kFlushAt + 4096);
  m_buffer += kByteOrderMark;
}

CsvWriter::~CsvWriter() {
  if (m_file) std::fclose(m_file);
}

void CsvWriter::AppendField(std::string& out, std::string_view text) {
  // Empty text is quoted as "", which keeps it apart from Null, which writes nothing between the
  // commas.
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  // Each quote is copied and then doubled: a"b becomes "a""b".
  for (std::size_t at = 0;;) {
    const std::size_t quote = text.find('"', at);
    if (quote == std::string_view::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, quote + 1 - at);
    out += '"';
    at = quote + 1;
  }
  out += '"';
}

void CsvWriter::separate() {
  if (m_recordStarted) m_buffer += ',';
  m_recordStarted = true;
}

void CsvWriter::Field(std::string_view text) {
  separate();
  AppendField(m_buffer, text);
}

void CsvWriter::Null() { separate(); }

void CsvWriter::EndRecord() {
  m_buffer += "\r\n";
  m_recordStarted = false;
  // Flushing happens only at record ends, so the buffer can pass kFlushAt by up to one record.
  if (m_buffer.size() >= kFlushAt) flush();
}

void CsvWriter::flush() {
  if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
    fail(m_path, errno);
  m_buffer.clear();
}

void CsvWriter::Close() {
  if (!m_file) return;
  flush();
  std::FILE* file = m_file;
  // m_file is cleared first, so a failing fclose is never repeated by the destructor.
  m_file = nullptr;
  if (std::fclose(file) != 0) fail(m_path, errno);
}

}  // namespace exporter
