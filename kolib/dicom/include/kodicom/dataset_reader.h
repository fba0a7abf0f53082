// Reading a DICOM Part 10 file, or a bare dataset, from bytes in memory into
// a new dataset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kodicom/dataset.h"
#include "kodicom/element_header.h"
#include "kodicom/mapped_source.h"

namespace ko::dicom {

// Reads the whole range in one forward pass. A Part 10 header ("DICM" at
// offset 128) is skipped; the body is read in the transfer syntax of
// (0002,0010), byte-swapped for Explicit VR Big Endian and inflated for
// Deflated Explicit VR Little Endian. Without a known transfer syntax it is
// guessed from the body's first bytes and recorded in (0002,0010). Raises
// "Invalid DICOM file." (values past the end, nesting deeper than
// kMaxNestingDepth), "Insufficient size", and DICOM errors 3 and 16.
// When the range lies in a mapped file, `source` is that file: long pixel
// data values then refer to it instead of being copied.
Ko::Handle<Vu::Dicom::Dataset> read_dataset(byte_range range, source_ref source = nullptr);

// Decodes the value bytes of an element by VR and appends them to the value
// (whose type the tag and VR chose): text without its pad, split at
// delimiters and converted from the character set to UTF-8; numbers in the
// given byte order, AT as group and element words; bytes as they are.
void decode_value(const uint8_t* bytes, size_t length, uint16_t vr, element_value& value, const charset* set,
                  bool bigEndian, std::u16string& scratch);

// URI text with every "%" and the two bytes after it turned into one byte
// (a character that is not a hexadecimal digit counts as 0).
std::string percent_decode(const char* text, size_t length);

}  // namespace ko::dicom
