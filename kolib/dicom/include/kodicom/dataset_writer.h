// Writing a dataset as a DICOM Part 10 stream: a measuring pass that learns
// every length and converts every text once, then a writing pass into a span
// of exactly the measured size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kodicom/dataset.h"
#include "kodicom/mapped_source.h"
#include "kodicom/text_encoding.h"

namespace ko::dicom {

// Where a writing pass puts its bytes when they do not go into one span: a
// file written through it, or the fragments of a message.
class output_sink {
public:
    virtual ~output_sink() = default;
    // Space for `count` bytes to be filled at once, before the next call.
    virtual uint8_t* room(size_t count) = 0;
    virtual void put(const void* bytes, size_t count) = 0;
    // The same for bytes that lie in the source's view, whose pages the sink
    // lets go of once done with them: by default through written_from after
    // the put. A sink that sends long values on in pieces (a message) lets
    // go of each piece as it has gone instead of the whole value at its end.
    virtual void put_from(const mapped_source& source, const void* bytes, size_t count)
    {
        put(bytes, count);
        written_from(source, static_cast<const uint8_t*>(bytes), count);
    }
    // Bytes just put lie in the source's view: its pages under them are let
    // go of (mapped_source::release) once the sink is done with the bytes,
    // here at once, as a sink that copies is.
    virtual void written_from(const mapped_source& source, const uint8_t* bytes, size_t count)
    {
        source.release(bytes, count);
    }
};

// The output still to be filled: the span at `position`, or, when `gather`
// is set, a sink written through (`left` still counts what may follow).
struct output_range {
    uint8_t* position;
    size_t left;
    output_sink* gather = nullptr;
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

// Appends the elements, encoded as the Part 10 writer encodes them in the
// context's transfer syntax and character set, to the end of the block (the
// DICOMDIR writer's growing output). Raises what measure_dataset raises.
void append_elements(std::vector<uint8_t>& out, std::span<const Vu::Dicom::Dataset::ElementHandle> elements,
                     write_context& context);
// Appends the group 0002 elements behind their computed group length.
void append_meta(std::vector<uint8_t>& out, std::span<const Vu::Dicom::Dataset::ElementHandle> elements,
                 write_context& context);
// DIMSE message parts, written whole into a new byte array (the sender cuts
// it into fragments). The command: the group 0000 elements in implicit VR
// little endian behind a (0000,0000) computed for them. The data set: the
// elements above group 0002 in the given transfer syntax (big endian
// byte-swapped, deflated compressed), no preamble and no meta group.
std::vector<uint8_t> encode_message_command(const Vu::Dicom::Dataset& dataset);
std::vector<uint8_t> encode_message_data_set(const Vu::Dicom::Dataset& dataset, const transfer_syntax& syntax);

// The same data set in two steps, so that a sender can write it straight
// into its own output instead of a byte array first: the measuring pass
// (which raises every error the encoding can meet) gives the byte count,
// then the writing pass puts exactly that many bytes into the sink. Not for
// deflated syntaxes, whose bytes only exist once compressed.
uint64_t measure_message_data_set(const Vu::Dicom::Dataset& dataset, const transfer_syntax& syntax,
                                  write_context& context);
void write_message_data_set(output_sink& sink, uint64_t size, const Vu::Dicom::Dataset& dataset,
                            const transfer_syntax& syntax, write_context& context);

}  // namespace ko::dicom
