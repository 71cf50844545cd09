#include "export/XlsWriter.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "dbaccess/TextUtil.h"
#include "export/CellText.h"
#include "export/CompoundFile.h"
#include "export/SaveWatch.h"
#include "export/SheetCells.h"

namespace exporter {
namespace {

enum Record : std::uint16_t {
  kEof = 0x000A,
  kContinue = 0x003C,
  kFont = 0x0031,
  kWindow1 = 0x003D,
  kCodepage = 0x0042,
  kBoundSheet = 0x0085,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kExtSst = 0x00FF,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kDimensions = 0x0200,
  kWindow2 = 0x023E,
  kStyle = 0x0293,
  kBof = 0x0809,
};

constexpr std::size_t kMaxRecordData = 8224;
constexpr std::uint16_t kCellXf = 15;

void u8(std::string& out, std::uint8_t v) { out += static_cast<char>(v); }
void u16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void f64(std::string& out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void record(std::string& out, std::uint16_t type, std::string_view data) {
  u16(out, type);
  u16(out, static_cast<std::uint16_t>(data.size()));
  out.append(data);
}

bool needsWide(const std::u16string& text) {
  for (char16_t c : text)
    if (c > 0xFF) return true;
  return false;
}

// Characters from, to of text, one or two bytes each.
void characters(std::string& out, const std::u16string& text, std::size_t from, std::size_t to, bool wide) {
  for (std::size_t i = from; i < to; ++i) {
    if (wide) u16(out, text[i]);
    else u8(out, static_cast<std::uint8_t>(text[i]));
  }
}

std::string bof(std::uint16_t type) {
  std::string d;
  u16(d, 0x0600);  // BIFF8
  u16(d, type);
  u16(d, 0x0DBB);  // build
  u16(d, 0x07CC);  // year
  u32(d, 0);       // file history
  u32(d, 0x06);    // lowest BIFF version
  return d;
}

std::string font() {
  std::string d;
  u16(d, 200);     // 10 points, in twips
  u16(d, 0);       // no attributes
  u16(d, 0x7FFF);  // automatic colour
  u16(d, 400);     // normal weight
  u16(d, 0);       // no escapement
  u8(d, 0);        // no underline
  u8(d, 0);        // family
  u8(d, 0);        // character set
  u8(d, 0);
  const std::string_view name = "Arial";
  u8(d, static_cast<std::uint8_t>(name.size()));
  u8(d, 0);  // 8-bit characters
  d.append(name);
  return d;
}

std::string xf(bool style, std::uint8_t usedAttributes) {
  std::string d;
  u16(d, 0);                        // font 0
  u16(d, 0);                        // number format: General
  u16(d, style ? 0xFFF5 : 0x0001);  // locked; a style has parent 0xFFF, a cell XF style 0
  u8(d, 0x20);                      // general alignment, bottom
  u8(d, 0);                         // no rotation
  u8(d, 0);                         // no indent
  u8(d, usedAttributes);
  u32(d, 0);       // no borders
  u32(d, 0);       // border colours
  u16(d, 0x20C0);  // pattern colours: system foreground and background
  return d;
}

// The shared string table: unique texts in order of first use, found by an
// open-addressing hash of their bytes (one probe array, grown by doubling at
// half load: no allocation per text).
class StringTable {
public:
  // The text's number in the table, adding it when new.
  std::uint32_t add(std::string_view text) {
    ++m_uses;
    if ((m_texts.size() + 1) * 2 > m_slots.size()) grow();
    std::size_t at = slotOf(text);
    if (m_slots[at] == 0) {
      m_texts.push_back(text);
      m_slots[at] = static_cast<std::uint32_t>(m_texts.size());
    }
    return m_slots[at] - 1;
  }
  // The number of a text added before.
  std::uint32_t find(std::string_view text) const { return m_slots[slotOf(text)] - 1; }

  const std::vector<std::string_view>& texts() const noexcept { return m_texts; }
  std::uint32_t uses() const noexcept { return m_uses; }

private:
  // The slot holding text, or the empty slot where it belongs.
  std::size_t slotOf(std::string_view text) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(text) & mask;
    while (m_slots[at] != 0 && m_texts[m_slots[at] - 1] != text) at = (at + 1) & mask;
    return at;
  }
  void grow() {
    std::vector<std::uint32_t> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (std::uint32_t n : old)
      if (n != 0) m_slots[slotOf(m_texts[n - 1])] = n;
  }

  std::vector<std::string_view> m_texts;
  std::vector<std::uint32_t> m_slots;  // 0 empty, else 1 + the text's number
  std::uint32_t m_uses = 0;
};

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// SST with its CONTINUE records, then EXTSST. out holds the stream from
// its start, so a position in out is a position in the stream.
void writeStringTable(std::string& out, const StringTable& table) {
  const auto unique = static_cast<std::uint32_t>(table.texts().size());
  const std::uint32_t perBucket = std::max<std::uint32_t>(8, (unique + 127) / 128);
  std::string ext;
  u16(ext, static_cast<std::uint16_t>(perBucket));

  std::size_t recordStart = out.size();
  auto begin = [&](std::uint16_t type) {
    recordStart = out.size();
    u16(out, type);
    u16(out, 0);
  };
  auto end = [&] {
    const std::size_t length = out.size() - recordStart - 4;
    out[recordStart + 2] = static_cast<char>(length & 0xFF);
    out[recordStart + 3] = static_cast<char>(length >> 8);
  };
  auto room = [&] { return kMaxRecordData - (out.size() - recordStart - 4); };

  begin(kSst);
  u32(out, table.uses());
  u32(out, unique);
  std::u16string text;
  for (std::uint32_t n = 0; n < unique; ++n) {
    const std::string_view utf8 = table.texts()[n];
    // An ASCII text is its own 8-bit form; any other goes through UTF-16.
    const bool ascii = isAscii(utf8);
    if (!ascii) text = dbaccess::ToUtf16(utf8);
    const std::size_t length = ascii ? utf8.size() : text.size();
    const bool wide = !ascii && needsWide(text);
    const std::size_t unit = wide ? 2 : 1;
    if (room() < 3 + unit) {
      end();
      begin(kContinue);
    }
    if (n % perBucket == 0) {
      u32(ext, static_cast<std::uint32_t>(out.size()));                // stream position of the string
      u16(ext, static_cast<std::uint16_t>(out.size() - recordStart));  // from the record's start
      u16(ext, 0);
    }
    u16(out, static_cast<std::uint16_t>(length));
    u8(out, wide ? 1 : 0);
    std::size_t done = 0;
    for (;;) {
      std::size_t take = std::min(length - done, room() / unit);
      // A surrogate pair stays in one record.
      if (!ascii && take > 0 && done + take < length && text[done + take - 1] >= 0xD800 &&
          text[done + take - 1] <= 0xDBFF)
        --take;
      if (ascii) out.append(utf8.substr(done, take));
      else characters(out, text, done, done + take, wide);
      done += take;
      if (done == length) break;
      end();
      begin(kContinue);
      u8(out, wide ? 1 : 0);  // a continued string starts with a fresh option byte
    }
  }
  end();
  record(out, kExtSst, ext);
}

// The sheet substream, written as the cells are visited.
class SheetWriter {
public:
  SheetWriter(CompoundFileWriter& file, const StringTable& table) : m_file(file), m_table(table) {}

  void cell(std::uint32_t row, std::uint32_t column, std::string_view text, bool number) {
    m_data.clear();
    u16(m_data, static_cast<std::uint16_t>(row));
    u16(m_data, static_cast<std::uint16_t>(column));
    u16(m_data, kCellXf);
    const CellValue value = CellOf(text, number);
    std::uint16_t type = kBlank;
    if (value.kind == CellKind::Number) {
      type = kNumber;
      f64(m_data, value.number);
    } else if (value.kind == CellKind::Text) {
      type = kLabelSst;
      u32(m_data, m_table.find(text));
    }
    m_out.clear();
    record(m_out, type, m_data);
    m_file.Write(m_out);
  }

private:
  CompoundFileWriter& m_file;
  const StringTable& m_table;
  std::string m_data;
  std::string m_out;
};

}  // namespace

void WriteXls(const SheetCells& cells, const std::string& sheetName, const std::string& path) {
  StringTable table;
  cells.ForEach([&table](std::uint32_t, std::uint32_t, std::string_view text, bool number) {
    if (CellOf(text, number).kind == CellKind::Text) table.add(text);
  });

  // Workbook globals.
  std::string globals;
  record(globals, kBof, bof(0x0005));
  std::string d;
  u16(d, 1200);  // UTF-16
  record(globals, kCodepage, d);
  d.clear();
  for (std::uint16_t v : {0x01E0, 0x005A, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258}) u16(d, v);
  record(globals, kWindow1, d);
  for (int i = 0; i < 5; ++i) record(globals, kFont, font());
  record(globals, kXf, xf(true, 0x00));
  for (int i = 1; i < 15; ++i) record(globals, kXf, xf(true, 0xF4));
  record(globals, kXf, xf(false, 0x00));
  d.clear();
  u16(d, 0x8000);  // built-in style of XF 0
  u8(d, 0);        // Normal
  u8(d, 0xFF);
  record(globals, kStyle, d);

  const std::u16string name = dbaccess::ToUtf16(sheetName);
  const bool wideName = needsWide(name);
  d.clear();
  u32(d, 0);  // the sheet's BOF position, set below
  u8(d, 0);   // visible
  u8(d, 0);   // worksheet
  u8(d, static_cast<std::uint8_t>(name.size()));
  u8(d, wideName ? 1 : 0);
  characters(d, name, 0, name.size(), wideName);
  const std::size_t sheetPositionAt = globals.size() + 4;
  record(globals, kBoundSheet, d);

  writeStringTable(globals, table);
  record(globals, kEof, {});
  const auto sheetStart = static_cast<std::uint32_t>(globals.size());
  for (int i = 0; i < 4; ++i) globals[sheetPositionAt + i] = static_cast<char>((sheetStart >> (8 * i)) & 0xFF);

  CompoundFileWriter file(path, "Workbook");
  file.Write(globals);
  globals.clear();
  globals.shrink_to_fit();

  // The sheet.
  std::string head;
  record(head, kBof, bof(0x0010));
  d.clear();
  const bool empty = cells.Empty();
  u32(d, empty ? 0 : cells.FirstRow());
  u32(d, cells.RowCount());
  u16(d, static_cast<std::uint16_t>(empty ? 0 : cells.FirstColumn()));
  u16(d, static_cast<std::uint16_t>(cells.ColumnCount()));
  u16(d, 0);
  record(head, kDimensions, d);
  d.clear();
  for (std::uint16_t v : {0x06B6, 0, 0, 0x0040, 0, 0, 0, 0, 0}) u16(d, v);
  record(head, kWindow2, d);
  file.Write(head);

  SheetWriter sheet(file, table);
  const std::uint64_t total = cells.SetCount();
  cells.ForEach([&sheet, total](std::uint32_t row, std::uint32_t column, std::string_view text, bool number) {
    sheet.cell(row, column, text, number);
    SaveWatch::Cell(total);
  });
  std::string tail;
  record(tail, kEof, {});
  file.Write(tail);
  file.Finish();
}

}  // namespace exporter
