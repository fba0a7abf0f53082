// Upper-layer PDUs: the writers of the association, reject and release PDUs
// and the three incremental receive parsers (negotiation, data transfer,
// release wait). Every number of the upper layer is big-endian. The parsers
// take input in pieces of any size, never look past what they are given and
// never reserve memory by a length the peer declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kocore/chunk_buffer.h"

namespace Vu::Dicom {
class AssociationData;
}

namespace ko::dicom {

enum pdu_type : std::uint8_t {
    pdu_associate_rq = 1,
    pdu_associate_ac = 2,
    pdu_associate_rj = 3,
    pdu_data_tf = 4,
    pdu_release_rq = 5,
    pdu_release_rp = 6,
    pdu_abort = 7,
};

inline constexpr std::size_t pdu_header_size = 6;
inline constexpr std::size_t pdv_header_size = 6;
// Message control header bits of a PDV.
inline constexpr std::uint8_t pdv_command = 0x01;
inline constexpr std::uint8_t pdv_last = 0x02;

// Big-endian writes into a send buffer.
void write_be16(chunk_buffer& buffer, std::uint16_t value);
void write_be32(chunk_buffer& buffer, std::uint32_t value);
// Overwrites 4 bytes at offset with a big-endian value; the cursor returns
// to the end.
void patch_be32(chunk_buffer& buffer, std::size_t offset, std::uint32_t value);

// One complete A-ASSOCIATE-RQ or -AC (the parameters' PDU type) appended.
void encode_associate(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters);
// A-ASSOCIATE-RJ with the parameters' rejection result, source and reason.
void encode_associate_reject(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters);
// A-RELEASE-RQ (type 5) or A-RELEASE-RP (type 6).
void encode_release(chunk_buffer& buffer, pdu_type type);

// Fixed-size fields that straddle two receives are collected here.
class staging_area {
public:
    // Copies input until `need` bytes are staged; true when they are.
    bool fill(std::size_t need, const std::uint8_t*& at, const std::uint8_t* end);
    const std::uint8_t* data() const noexcept { return m_bytes; }
    void clear() noexcept { m_count = 0; }
    std::size_t count() const noexcept { return m_count; }

private:
    std::uint8_t m_bytes[72] = {};
    std::size_t m_count = 0;
};

// Negotiation: one A-ASSOCIATE-RQ, -AC or -RJ into the parameters; an
// A-ABORT raises a_abort.
class associate_parser {
public:
    void reset() noexcept;
    // Consumes what it can of [begin, end) and returns how many bytes it
    // took; stops right after a complete PDU.
    std::size_t parse(const std::uint8_t* begin, const std::uint8_t* end, Vu::Dicom::AssociationData& parameters);
    // The type of the completed PDU, 0 while none is complete; taking it
    // clears it.
    std::uint8_t take_completed() noexcept;
    std::uint64_t consumed() const noexcept { return m_consumed; }

private:
    enum class state { header, fixed, reject, abort, item_header, context_fixed, item_value };
    void item_value_done(Vu::Dicom::AssociationData& parameters);
    void end_top_level_item();

    state m_state = state::header;
    staging_area m_stage;
    std::uint64_t m_consumed = 0;
    std::uint8_t m_type = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_body = 0;  // bytes of the PDU body consumed
    std::uint8_t m_completed = 0;
    // The item being read and the top-level item it belongs to.
    std::uint8_t m_itemType = 0;
    std::uint16_t m_itemLength = 0;
    std::string m_value;
    std::uint8_t m_topType = 0;
    std::uint32_t m_topLength = 0;
    std::uint32_t m_topCount = 0;
    std::uint8_t m_contextId = 0;
    bool m_userInformationDone = false;
};

// What the data parser hands its fragments to (the message assembler).
class pdv_sink {
public:
    // Takes fragment bytes; returns how many it took.
    virtual std::size_t fragment_bytes(const std::uint8_t* bytes, std::size_t count) = 0;
    // A fragment of the message's context is complete; returns the number
    // of events it raised.
    virtual int fragment_end(std::uint8_t contextId, std::uint8_t control) = 0;

protected:
    ~pdv_sink() = default;
};

// Data transfer: P-DATA-TF fragments to the sink, A-RELEASE-RQ as an event,
// A-ABORT raises a_abort.
class pdata_parser {
public:
    // Back to a PDU boundary with no message in progress.
    void reset() noexcept;
    // Stops as soon as an event is pending (a fragment end that completed
    // something, a release request).
    std::size_t parse(const std::uint8_t* begin, const std::uint8_t* end, pdv_sink& sink);
    int pending_events() const noexcept { return m_pending; }
    void take_event() noexcept
    {
        if (m_pending > 0)
            --m_pending;
    }
    bool release_requested() const noexcept { return m_release; }
    // The presentation context of the message in progress, 0 before its
    // first fragment.
    std::uint8_t context_id() const noexcept { return m_contextId; }
    std::uint64_t consumed() const noexcept { return m_consumed; }
    // The bytes the PDU in progress still declares (0 at a PDU boundary).
    std::size_t pdu_bytes_left() const noexcept;

private:
    enum class state { header, release_body, abort_body, pdv_header, pdv_data };

    state m_state = state::header;
    staging_area m_stage;
    std::uint64_t m_consumed = 0;
    std::uint8_t m_type = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_body = 0;
    std::uint32_t m_fragmentLeft = 0;
    std::uint8_t m_control = 0;
    std::uint8_t m_contextId = 0;
    int m_pending = 0;
    bool m_release = false;
};

// The release wait: A-RELEASE-RP, or A-RELEASE-RQ when both sides release
// at once; everything else is unexpected.
class release_parser {
public:
    void reset() noexcept;
    std::size_t parse(const std::uint8_t* begin, const std::uint8_t* end);
    // 5 or 6 once the answer is complete, else 0.
    std::uint8_t result() const noexcept { return m_result; }

private:
    staging_area m_stage;
    bool m_headerDone = false;
    std::uint8_t m_type = 0;
    std::uint8_t m_result = 0;
};

}  // namespace ko::dicom
