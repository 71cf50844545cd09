// Decodes GB18030 text into UTF-8, piece by piece, from tables generated at
// build time from the build machine's iconv (Gb18030Table.h): the same on
// every platform, Windows included, where code page 54936 is not on every
// system. Sequences are cut by the standard's byte ranges; a sequence the
// tables have no character for is refused, as iconv refuses it.
#pragma once

#include <string>
#include <string_view>

namespace importer {

class Gb18030Decoder {
public:
  // Appends the UTF-8 form of in to out. A sequence cut at the end of in is
  // kept and completed by the next call; last says no more bytes follow
  // (a cut sequence is then invalid). Returns false at the first byte
  // sequence that is not GB18030: out then ends with the text before it.
  bool Decode(std::string_view in, std::string& out, bool last);

private:
  std::string m_pending;  // bytes not converted yet: a sequence cut at the end of the last piece
};

}  // namespace importer
