/*
 * Streams the bytes of one compound-file stream to disk through a 1 MB buffer, starting right
 * after a zero-filled header sector. Write counts the stream's bytes, while put only appends raw
 * file bytes, so padding and structure written through put leave Position unchanged. Finish must
 * come last: it pads the stream, appends the directory, FAT and DIFAT sectors, then seeks back to
 * overwrite the header sector and closes the file. Every write error throws through fail.
 */
#include "export/CompoundFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "dbaccess/SystemText.h"
#include "export/OleError.h"

namespace exporter {
namespace {

constexpr std::uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFatSect = 0xFFFFFFFDu;
constexpr std::uint32_t kDifSect = 0xFFFFFFFCu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
// The header itself lists the first 109 FAT sectors; any further ones are listed in DIFAT sectors.
constexpr std::uint32_t kHeaderFatSlots = 109;
// 512-byte sectors hold 128 four-byte FAT entries.
constexpr std::uint32_t kFatPerSector = 128;
constexpr std::uint32_t kDifatPerSector = 127;  // and the next DIFAT sector
constexpr std::size_t kBufferSize = 1 << 20;

void le16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void le64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One 128-byte directory entry.
std::string directoryEntry(std::string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                           std::uint64_t size) {
  std::string e;
  // Each name byte is widened to a 16-bit unit, which is enough only for ASCII names; the stored
  // length counts bytes including the terminator, so "Root Entry" gives 22.
  for (char c : name) le16(e, static_cast<std::uint8_t>(c));
  le16(e, 0);
  e.resize(64, '\0');
  le16(e, static_cast<std::uint16_t>(2 * (name.size() + 1)));
  e += static_cast<char>(type);
  e += static_cast<char>(1);  // black: a one-node tree
  le32(e, kNoStream);         // left sibling
  le32(e, kNoStream);         // right sibling
  le32(e, child);
  e.append(16, '\0');  // class id
  le32(e, 0);          // state bits
  le64(e, 0);          // creation time
  le64(e, 0);          // modification time
  le32(e, start);
  le64(e, size);
  return e;
}

std::string unusedEntry() {
  std::string e(128, '\0');
  // Offset 68 follows the 64-byte name, the 2-byte name length, the type byte and the colour byte.
  std::memset(e.data() + 68, 0xFF, 12);  // left, right, child: none
  return e;
}

}  // namespace

CompoundFileWriter::CompoundFileWriter(const std::string& path, std::string_view streamName)
    : m_path(path), m_streamName(streamName) {
  m_file = dbaccess::OpenFileUtf8(path, "wb");
  if (!m_file) fail();
  m_buffer.reserve(kBufferSize);
  // The buffer starts with one sector of zeros, so the stream's sector 0 follows it in the file;
  // Finish overwrites it with the real header.
  m_buffer.assign(kSectorSize, '\0');  // the header, written last
}

CompoundFileWriter::~CompoundFileWriter() {
  if (m_file) std::fclose(m_file);
}

void CompoundFileWriter::fail() {
  // errno is read first so that building the message cannot change it; EIO stands in when no error
  // code was set.
  const int error = errno;
  throw OleError::raised("Cannot write \"" + m_path + "\": " + std::strerror(error ? error : EIO));
}

void CompoundFileWriter::flushBuffer() {
  if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) fail();
  m_buffer.clear();
}

void CompoundFileWriter::put(const void* data, std::size_t size) {
  if (m_buffer.size() + size > kBufferSize) flushBuffer();
  // The buffer has already been flushed at this point, so a write too large to buffer goes
  // straight to the file and the bytes keep their order.
  if (size >= kBufferSize) {
    if (std::fwrite(data, 1, size, m_file) != size) fail();
    return;
  }
  m_buffer.append(static_cast<const char*>(data), size);
}

void CompoundFileWriter::Write(const void* data, std::size_t size) {
  put(data, size);
  m_size += size;
}

void CompoundFileWriter::Finish() {
  // The stream: at least the cutoff, then whole sectors.
  if (m_size < kMiniStreamCutoff) {
    const std::string zeros(kMiniStreamCutoff - m_size, '\0');
    // Padding goes through Write, so it counts in streamSize and in the size recorded in the
    // directory.
    Write(zeros.data(), zeros.size());
  }
  const std::uint64_t streamSize = m_size;
  const std::uint64_t streamSectors64 = (streamSize + kSectorSize - 1) / kSectorSize;
  // Refuses the stream once its sector count reaches this bound, which keeps every later sector
  // number in 32 bits.
  if (streamSectors64 >= 0xFFFFFFF0u / 2) throw OleError::raised("Cannot write \"" + m_path + "\": too large");
  const auto streamSectors = static_cast<std::uint32_t>(streamSectors64);
  // The rest of the last sector is filled with zeros through put, so the recorded stream size
  // excludes it.
  const std::string tail(streamSectors * std::uint64_t{kSectorSize} - streamSize, '\0');
  put(tail.data(), tail.size());

  // FAT and DIFAT sector counts: the FAT covers every sector, its own too.
  const std::uint32_t directorySector = streamSectors;
  std::uint32_t fatSectors = 1;
  std::uint32_t difatSectors = 0;
  // Solves for a FAT that also covers its own sectors and the DIFAT sectors by recomputing until
  // both counts stop changing; for example, 20000 stream sectors give 157 FAT and 1 DIFAT, then
  // 158 and 1, which then holds.
  for (;;) {
    const std::uint64_t sectors = std::uint64_t{streamSectors} + 1 + fatSectors + difatSectors;
    const auto needFat = static_cast<std::uint32_t>((sectors + kFatPerSector - 1) / kFatPerSector);
    const std::uint32_t needDifat =
        needFat > kHeaderFatSlots ? (needFat - kHeaderFatSlots + kDifatPerSector - 1) / kDifatPerSector : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat;
    difatSectors = needDifat;
  }
  const std::uint32_t firstFat = directorySector + 1;
  const std::uint32_t firstDifat = firstFat + fatSectors;

  std::string block;
  block.reserve(kSectorSize);
  // Directory: root, the stream, two unused entries.
  block += directoryEntry("Root Entry", 5, 1, kEndOfChain, 0);
  block += directoryEntry(m_streamName, 2, kNoStream, 0, streamSize);
  // Four 128-byte entries fill the directory's single 512-byte sector exactly.
  block += unusedEntry();
  block += unusedEntry();
  put(block.data(), block.size());

  // FAT: the stream's chain, the directory, the FAT and DIFAT sectors.
  block.clear();
  // Each entry is 4 bytes; a full sector of 128 entries is written out as soon as it is complete.
  auto fatEntry = [&](std::uint32_t value) {
    le32(block, value);
    if (block.size() == kSectorSize) {
      put(block.data(), block.size());
      block.clear();
    }
  };
  // The stream sits in consecutive sectors, so each sector's entry points to the next one and the
  // last entry ends the chain.
  for (std::uint32_t s = 0; s < streamSectors; ++s) fatEntry(s + 1 < streamSectors ? s + 1 : kEndOfChain);
  fatEntry(kEndOfChain);  // the directory's one sector
  for (std::uint32_t s = 0; s < fatSectors; ++s) fatEntry(kFatSect);
  for (std::uint32_t s = 0; s < difatSectors; ++s) fatEntry(kDifSect);
  while (!block.empty()) fatEntry(kFreeSect);

  // DIFAT sectors: FAT sector numbers past the header's 109, 127 a sector,
  // each sector ending with the next one's number.
  std::uint32_t fatIndex = kHeaderFatSlots;
  for (std::uint32_t d = 0; d < difatSectors; ++d) {
    block.clear();
    for (std::uint32_t k = 0; k < kDifatPerSector; ++k, ++fatIndex)
      le32(block, fatIndex < fatSectors ? firstFat + fatIndex : kFreeSect);
    le32(block, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    put(block.data(), block.size());
  }
  // The buffered bytes must reach the file before the seek back to the header.
  flushBuffer();

  // Header.
  std::string h;
  h.reserve(kSectorSize);
  for (std::uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) h += static_cast<char>(b);
  h.append(16, '\0');  // class id
  le16(h, 0x003E);     // minor version
  le16(h, 0x0003);     // major version
  le16(h, 0xFFFE);     // byte order
  le16(h, 9);          // sector shift: 512
  le16(h, 6);          // mini sector shift: 64
  h.append(6, '\0');
  le32(h, 0);  // directory sectors: always 0 in version 3
  le32(h, fatSectors);
  // The directory's first and only sector.
  le32(h, directorySector);
  le32(h, 0);  // transaction signature
  le32(h, kMiniStreamCutoff);
  le32(h, kEndOfChain);  // no mini FAT
  le32(h, 0);
  // The first DIFAT sector, or end of chain when there is none.
  le32(h, difatSectors ? firstDifat : kEndOfChain);
  le32(h, difatSectors);
  for (std::uint32_t i = 0; i < kHeaderFatSlots; ++i) le32(h, i < fatSectors ? firstFat + i : kFreeSect);
  if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), m_file) != h.size()) fail();
  // m_file is cleared before fclose, so the destructor never closes the file a second time, even
  // when fail throws.
  std::FILE* f = m_file;
  m_file = nullptr;
  if (std::fclose(f) != 0) fail();
}

}  // namespace exporter
