// The incremental dataset parser: DICOM bytes arrive in pieces of any size
// (network messages, files read in chunks) and are turned into a flat record
// list, built into a dataset at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kodicom/charset.h"
#include "kodicom/dataset.h"
#include "kodicom/element_value.h"
#include "kodicom/transfer_syntax.h"

namespace ko::dicom {

// One record of the parse: an element with its decoded value, or a marker of
// structure: (FFFE,E000) UL item start holding the item's stream offset,
// (FFFE,E00D) item end, (FFFE,E0DD) sequence end; a sequence element is a
// record of VR SQ without values.
struct stream_record {
    uint32_t tag;
    uint16_t vr;
    element_value value;
};

// Collects the records and decodes values by VR.
class element_sink {
public:
    struct geometry {
        uint32_t rows = 0, columns = 0, samples = 0, bitsAllocated = 0, frames = 1;
    };

    element_sink();
    void reset();
    // Elements of defined length ending beyond this many stream bytes are
    // refused ("Invalid field length"); -1: no limit.
    void set_size_limit(int64_t limit) noexcept { m_sizeLimit = limit; }

    void begin_element(uint64_t offset, uint32_t tag, uint16_t vr, uint32_t length);
    void value_piece(const uint8_t* bytes, size_t length, bool whole);
    void end_element(uint32_t tag, uint16_t vr, const charset* set, bool bigEndian, bool encapsulated, bool nested);
    void begin_fragment();
    void fragment_piece(const uint8_t* bytes, size_t length);
    void end_fragment();
    void item_start(uint64_t offset);
    void item_end();
    void sequence_end();

    std::vector<stream_record>& records() noexcept { return m_records; }

private:
    void Store(uint32_t tag, uint16_t vr, const uint8_t* bytes, size_t length, const charset* set, bool big);
    // `collected` is m_collected when the value was gathered there: its
    // storage then becomes the fragment's instead of being copied.
    void PixelData(uint32_t tag, uint16_t vr, const uint8_t* bytes, size_t length, bool big, bool encapsulated,
                   bool nested, std::vector<uint8_t>* collected);
    size_t FrameSize() const noexcept;

    std::vector<stream_record> m_records;
    std::vector<uint8_t> m_collected;  // pieces of the value being read
    uint32_t m_declared = 0;           // its defined length, 0 when undefined
    size_t m_populated = 0;            // how much of its room has its pages made
    const uint8_t* m_whole = nullptr;  // a value given whole, not collected
    size_t m_wholeLength = 0;
    std::vector<fragment> m_fragments;  // encapsulated pixel data so far
    std::vector<geometry> m_levels;     // one per open sequence, and the top
    int64_t m_sizeLimit = -1;
    std::u16string m_wide;
};

class stream_reader {
public:
    // 0 bare dataset, 1 Part 10 file, 2 DIMSE command or data set (the
    // transfer syntax given), 3 DICOMDIR (as 1; not handled here).
    void reset(int kind, const transfer_syntax* syntax = nullptr);
    // Consumes as much as it can (all of it, unless it raises); returns the
    // number of bytes consumed. DICOM errors 1 "Invalid preamble", 2
    // "Internal error", 3 "Invalid VR", 5 "Invalid field length", 10
    // "Unknown transfer syntax", 16 "Invalid message encoding"; nesting
    // deeper than kMaxNestingDepth is "Invalid DICOM file.".
    size_t feed(const uint8_t* bytes, size_t length);
    // Turns the records into elements of the dataset; when asked and the
    // dataset lacks (0002,0010), adds it with the reader's transfer syntax.
    void build(Vu::Dicom::Dataset& dataset, bool addTransferSyntax);

    element_sink& sink() noexcept { return m_sink; }
    uint64_t total() const noexcept { return m_total; }
    // True between elements: nothing is half read.
    bool at_element_boundary() const noexcept;

private:
    struct frame {
        uint32_t tag = 0xFFFFFFFF;
        uint16_t vr = 0;
        uint32_t length = 0;
        uint64_t valueStart = 0;  // stream offset of the first value byte
        uint16_t header = 0;
        const charset* set = nullptr;
        // Pixel Representation and the LUT Descriptor's first value seen in
        // this dataset or an enclosing one: implicit VRs depend on them.
        int32_t pixelRepresentation = -1;
        int32_t lutEntries = -1;
        bool implicitItems = false;  // items of a UN sequence: implicit VR little endian
        bool container = false;      // a group length counting the elements after it
    };
    enum class step {
        preamble, prefix, element, tag, vr, reserved, length32, length16, value, fragment_header, fragment_bytes,
    };

    // The VR of an implicit-VR element whose length was just read, as its
    // context decides it.
    void ResolveImplicitVr();
    // Fills the staging area up to `count` bytes; true when complete.
    bool Stage(size_t count);
    const transfer_syntax& ElementSyntax(uint32_t tag);
    void BeginValue();
    void EndElement();
    void Pop();
    void CloseFinished();
    void Inspect(const uint8_t* bytes, size_t length);
    bool Big() const noexcept { return m_current && m_current->bigEndian; }

    element_sink m_sink;
    int m_kind = 0;
    step m_step = step::element;
    uint8_t m_stage[144];
    size_t m_staged = 0;
    const uint8_t* m_input = nullptr;
    size_t m_position = 0, m_length = 0;
    uint64_t m_total = 0;
    uint64_t m_remaining = 0;  // value or fragment bytes still to come
    bool m_fixed = false;
    const transfer_syntax* m_current = nullptr;
    const transfer_syntax* m_dataset = nullptr;
    bool m_encapsulated = false;  // the pixel data being read
    std::vector<frame> m_frames;
};

}  // namespace ko::dicom
