// DIMSE messages over P-DATA: the sender writes one message dataset
// (command group 0000 beside the data set's elements) as P-DATA-TF PDUs cut
// to the peer's maximum length; the assembler turns received fragments back
// into one message dataset.
#pragma once

#include <cstdint>
#include <vector>

#include "association_data.h"
#include "kocore/chunk_buffer.h"
#include "kodicom/dataset.h"
#include "kodicom/dataset_writer.h"
#include "kodicom/stream_reader.h"
#include "pdu.h"

namespace ko::dicom {

struct message_writer {
    std::uint32_t maximumLength = 0;  // the peer's; 0 unlimited
    std::uint8_t contextId = 0;
    bool command = true;
};

// The context a message travels on: the one of its SOP class ((0000,0002),
// else (0000,0003)), or a print management meta class for a print class;
// "Invalid message" without a SOP class, "Invalid presentation" without an
// accepted context.
Vu::Dicom::PresentationContext& choose_context(const Vu::Dicom::AssociationData& parameters,
                                               const Vu::Dicom::Dataset& message);

// Where a message's P-DATA-TF PDUs go as they are cut: bytes to copy now (PDU
// headers, short values), and long values referred to where they lie, which
// must stay there until the message is sent. Referred bytes that lie in a
// file's view name it: once they have gone, the output lets go of their
// pages (mapped_source::release), so that a file sent from its view holds
// only the pieces still on their way, not every page sent so far.
class pdata_output {
public:
    virtual ~pdata_output() = default;
    virtual void copy(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual void refer(const std::uint8_t* bytes, std::size_t count, const mapped_source* source)
    {
        copy(bytes, count);
        if (source)
            source->release(bytes, count);
    }
};

// Appends the fragments of one message part to the buffer, one PDV per PDU,
// the last flagged.
void write_fragments(chunk_buffer& buffer, const message_writer& writer, const std::vector<std::uint8_t>& bytes);

// A message with everything that can fail (every length, every text
// conversion, the context) found out, so that writing it sends nothing wrong
// and nothing at all when preparing fails.
struct prepared_message {
    Vu::Dicom::PresentationContext* context = nullptr;
    message_writer writer;
    std::vector<std::uint8_t> command;
    const transfer_syntax* syntax = nullptr;  // null without a data set
    std::vector<std::uint8_t> deflated;       // a deflated data set, compressed whole
    write_context dataContext;
    std::uint64_t dataSize = 0;
};

// Its command, then its data set when it holds elements above group 0002, in
// the accepted transfer syntax, cut to the maximum PDU length (0 unlimited).
prepared_message prepare_message(const Vu::Dicom::AssociationData& parameters, const Vu::Dicom::Dataset& message,
                                 std::uint32_t maximumLength);
// Writes the prepared message's PDUs into the output as the data set writer
// produces them: measured beforehand, the data set is never assembled whole.
void write_message(pdata_output& output, prepared_message& prepared, const Vu::Dicom::Dataset& message);

// The whole message appended to the buffer. Nothing is appended when it
// fails. Returns the context used.
Vu::Dicom::PresentationContext& encode_message(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters,
                                               const Vu::Dicom::Dataset& message);
// The same cut to a maximum PDU length other than the parameters' own (an
// acceptor's answer holds its own maximum, the peer's is in the request).
Vu::Dicom::PresentationContext& encode_message(chunk_buffer& buffer, const Vu::Dicom::AssociationData& parameters,
                                               const Vu::Dicom::Dataset& message, std::uint32_t maximumLength);

// One received message: fed by the data parser, read by the streaming reader.
class message_assembler final : public pdv_sink {
public:
    explicit message_assembler(const Vu::Dicom::AssociationData& parameters);

    std::size_t fragment_bytes(const std::uint8_t* bytes, std::size_t count) override;
    int fragment_end(std::uint8_t contextId, std::uint8_t control) override;

    bool complete() const noexcept { return m_complete; }
    Ko::Handle<Vu::Dicom::Dataset>& message() noexcept { return m_message; }
    std::int32_t command_field() const noexcept { return m_commandField; }
    std::int32_t status() const noexcept { return m_status; }

private:
    const Vu::Dicom::AssociationData& m_parameters;
    Ko::Handle<Vu::Dicom::Dataset> m_message;
    stream_reader m_reader;
    const transfer_syntax* m_dataSyntax = nullptr;
    std::vector<std::uint8_t> m_deflated;  // a deflated data set, inflated at its end
    std::uint8_t m_contextId = 0;
    std::int32_t m_commandField = -1;
    std::int32_t m_status = -1;
    bool m_complete = false;
};

// Runs the data parser and the assembler over received bytes until a
// message or a release request is complete; for tests, fuzzing and the
// receive coroutine alike. Returns the bytes consumed.
std::size_t assemble(pdata_parser& parser, message_assembler& assembler, const std::uint8_t* begin,
                     const std::uint8_t* end);

}  // namespace ko::dicom
