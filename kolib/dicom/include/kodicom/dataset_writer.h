// Writing a dataset as a DICOM Part 10 stream: a measuring pass that learns
// every length and converts every text once, then a writing pass into a span
// of exactly the measured size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kodicom/dataset.h"
#include "kodicom/text_encoding.h"

namespace ko::dicom {

class gathered_output;

// The output still to be filled: the span at `position`, or, when `gather`
// is set, a file written through it (`left` still counts what may follow).
struct output_range {
    uint8_t* position;
    size_t left;
    gathered_output* gather = nullptr;
};

// The byte count of the whole stream: preamble, "DICM", the group 0002
// elements in Explicit VR Little Endian with a group length computed for
// them, then the elements above group 0002 in the dataset's transfer syntax
// (Explicit VR Little Endian when it names none or an unknown one). Big
// endian bodies are byte-swapped by VR, deflated bodies compressed here.
// Raises "Invalid field length" (DICOM error 5) for a value that its length
// field cannot hold, "Invalid VR" (3) for an element whose VR is no VR in
// explicit VR, and bad_value_access for values that cannot be read.
uint64_t measure_dataset(const Vu::Dicom::Dataset& dataset, write_context& context);

// Writes what measure_dataset measured, with the same context; an
// out-of-range error "Insufficient size" when the span is too short.
void write_dataset(output_range span, const Vu::Dicom::Dataset& dataset, write_context& context);

}  // namespace ko::dicom
