// Decodes GB18030 text into UTF-8, piece by piece: the platform seam of the
// CSV import's second encoding, one file per platform. On Linux
// (Gb18030Decoder.cpp) it is the C library's iconv (glibc's GB18030
// converter, which covers the whole standard, four-byte sequences
// included); on Windows (Gb18030DecoderWindows.cpp) the system's code page
// 54936 through MultiByteToWideChar.
#pragma once

#include <string>
#include <string_view>

namespace importer {

class Gb18030Decoder {
public:
  Gb18030Decoder();
  ~Gb18030Decoder();
  Gb18030Decoder(const Gb18030Decoder&) = delete;
  Gb18030Decoder& operator=(const Gb18030Decoder&) = delete;

  // Appends the UTF-8 form of in to out. A sequence cut at the end of in is
  // kept and completed by the next call; last says no more bytes follow
  // (a cut sequence is then invalid). Returns false at the first byte
  // sequence that is not GB18030: out then ends with the text before it.
  bool Decode(std::string_view in, std::string& out, bool last);

private:
  void* m_cd;             // the converter (iconv's; unused on Windows)
  std::string m_pending;  // bytes not converted yet: a sequence cut at the end of the last piece
};

}  // namespace importer
