#include "importer/Gb18030Decoder.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace importer {
namespace {

iconv_t converter(void* cd) { return static_cast<iconv_t>(cd); }

}  // namespace

Gb18030Decoder::Gb18030Decoder() {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("The system cannot decode GB18030 text");
  m_cd = cd;
}

Gb18030Decoder::~Gb18030Decoder() { iconv_close(converter(m_cd)); }

bool Gb18030Decoder::Decode(std::string_view in, std::string& out, bool last) {
  m_pending.append(in);
  char* src = m_pending.data();
  std::size_t left = m_pending.size();
  char buffer[16384];
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t r = iconv(converter(m_cd), &src, &left, &dst, &room);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL && !last) break;  // a sequence cut at the end: wait for its rest
    return false;                         // EILSEQ, or a sequence the file ends in
  }
  m_pending.erase(0, m_pending.size() - left);
  return true;
}

}  // namespace importer
