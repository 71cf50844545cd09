// Writes a compound file (version 3, 512-byte sectors) that holds one
// stream under the root storage, as an Excel 97-2003 workbook is stored.
// The stream's bytes are written in order straight to the file, from
// sector 0 on; Finish then adds the directory, the FAT (with DIFAT sectors
// when more than the header's 109 FAT sectors are needed) and the header.
// A stream shorter than the mini stream cutoff is padded with zeros to the
// cutoff, so the file needs no mini stream.
//
// Layout: header | stream sectors 0..S-1 | directory sector S |
// FAT sectors | DIFAT sectors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace exporter {

class CompoundFileWriter {
public:
  // Opens path for writing (truncating it) and reserves the header.
  // streamName: up to 31 ASCII characters. EOleException on failure.
  CompoundFileWriter(const std::string& path, std::string_view streamName);
  ~CompoundFileWriter();
  CompoundFileWriter(const CompoundFileWriter&) = delete;
  CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

  void Write(const void* data, std::size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  // Bytes of the stream written so far.
  std::uint64_t Position() const noexcept { return m_size; }
  // Completes and closes the file; EOleException on a write error.
  void Finish();

  static constexpr std::uint32_t kSectorSize = 512;
  static constexpr std::uint32_t kMiniStreamCutoff = 4096;

private:
  void flushBuffer();
  void put(const void* data, std::size_t size);  // raw file bytes at the current end
  [[noreturn]] void fail();

  std::string m_path;
  std::string m_streamName;
  std::FILE* m_file = nullptr;
  std::string m_buffer;
  std::uint64_t m_size = 0;
};

}  // namespace exporter
