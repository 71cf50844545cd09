// The compact encoding of a row that the row stores keep: a byte telling
// whether the values as stored are known, then per column the stored value
// (a tag byte and its payload: integers as zig-zag varints, doubles as 8
// bytes, texts and bytes with a varint length) and the converted value, one
// tag byte alone where it is the stored value itself (the common case), so
// a row costs little more than its data.
#pragma once

#include <string>

#include "grid/StoredValue.h"

namespace grid {

// Appends the encoding of the row to out.
void EncodeRow(const Row& row, std::string& out);
// Decodes a row of columns values starting at p into into.
void DecodeRow(const unsigned char* p, int columns, Row& into);

}  // namespace grid
