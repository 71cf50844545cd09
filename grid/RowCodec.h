// The compact encoding of a row of values that the row stores keep: each
// value is a tag byte and its payload (integers as zig-zag varints, doubles
// as 8 bytes, texts and bytes with a varint length), so a row costs little
// more than its data.
#pragma once

#include <string>
#include <vector>

#include "grid/FieldValue.h"

namespace grid {

// Appends the encoding of the values to out.
void EncodeRow(const std::vector<FieldValue>& values, std::string& out);
// Decodes columns values starting at p into into (cleared first).
void DecodeRow(const unsigned char* p, int columns, std::vector<FieldValue>& into);

}  // namespace grid
