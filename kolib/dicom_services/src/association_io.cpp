#include "association_io.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "service_messages.h"
#include "waiting_thread.h"

namespace ko::dicom {

// The PDUs of one message on their way to the stream: copied bytes gather in
// a staging block, long values are referred to where they lie, and whenever
// the block, the list of pieces or the referred bytes are full, what is held
// goes out at once, on this thread and within the step's time limit. Pieces
// of a file's view are let go of (their pages, from the process) as soon as
// they have gone. A message of any size thus holds a few PDUs' worth of
// memory beside its dataset, and a file sent from its view a few MiB of it.
class stream_output final : public pdata_output {
public:
    explicit stream_output(net::stream_ptr s) : m_stream(std::move(s)) { m_pieces.reserve(kPieces); }

    void copy(const std::uint8_t* bytes, std::size_t count) override
    {
        while (count > 0) {
            if (!m_stage)
                m_stage.reset(new std::uint8_t[kStage]);
            if (m_staged == kStage || m_pieces.size() == kPieces)
                Drain();
            const std::size_t n = std::min(count, kStage - m_staged);
            std::uint8_t* at = m_stage.get() + m_staged;
            std::memcpy(at, bytes, n);
            m_staged += n;
            Add(at, n);
            bytes += n;
            count -= n;
        }
    }
    void refer(const std::uint8_t* bytes, std::size_t count, const mapped_source* source) override
    {
        if (count == 0)
            return;
        if (m_pieces.size() == kPieces || m_referred >= kReferred)
            Drain();
        Add(bytes, count);
        m_referred += count;
        if (source) {
            if (!m_released.empty() && m_released.back().source == source &&
                m_released.back().bytes + m_released.back().count == bytes)
                m_released.back().count += count;
            else
                m_released.push_back({source, bytes, count});
        }
    }
    // What is still held, for the message's last send.
    std::span<const iovec> held() const noexcept { return m_pieces; }
    // Once that has gone: its pieces of a view need not stay resident.
    void sent() noexcept
    {
        for (const Released& r : m_released)
            r.source->release(r.bytes, r.count);
        m_released.clear();
    }

private:
    static constexpr std::size_t kStage = 256u << 10;
    static constexpr std::size_t kPieces = 1024;
    // Referred bytes held at most before they go: the pages of a file's view
    // resident at once for the message (a larger send gains nothing on
    // loopback or over TLS, which cuts records of 16 KiB anyway).
    static constexpr std::size_t kReferred = 4u << 20;

    struct Released {
        const mapped_source* source;
        const std::uint8_t* bytes;
        std::size_t count;
    };

    void Add(const std::uint8_t* bytes, std::size_t count)
    {
        if (!m_pieces.empty()) {
            iovec& last = m_pieces.back();
            if (static_cast<const std::uint8_t*>(last.iov_base) + last.iov_len == bytes) {
                last.iov_len += count;
                return;
            }
        }
        m_pieces.push_back({const_cast<std::uint8_t*>(bytes), count});
    }
    void Drain()
    {
        net::run_here(net::send_pieces(m_stream, m_pieces));
        m_pieces.clear();
        m_staged = 0;
        m_referred = 0;
        sent();
    }

    net::stream_ptr m_stream;
    std::unique_ptr<std::uint8_t[]> m_stage;
    std::size_t m_staged = 0;
    std::size_t m_referred = 0;
    std::vector<iovec> m_pieces;
    // The view the message's source pieces lie in stays mapped while the
    // message is sent: the message holds its dataset, the dataset its view.
    std::vector<Released> m_released;
};

namespace {

// Runs `parse` over the held bytes until it reports done or they run out;
// drops what it consumed. True when done.
template <class Parse>
bool FeedHeld(chunk_buffer& chain, Parse&& parse)
{
    std::size_t consumed = 0;
    bool done = false;
    const chunk_buffer::chunk* chunks = chain.chunks();
    for (std::size_t i = 0; i < chain.content_chunk_count() && !done; ++i) {
        const std::uint8_t* begin = chunks[i].data;
        const std::uint8_t* end = begin + chunks[i].size;
        while (begin < end && !done) {
            const std::size_t used = parse(begin, end, done);
            if (used == 0 && !done)
                break;
            begin += used;
            consumed += used;
        }
    }
    chain.erase_front(consumed);
    return done;
}

bool IsPending(std::int32_t status) noexcept
{
    return status >= 0 && Vu::Dicom::Services::ClassifyStatus(static_cast<std::uint16_t>(status)) ==
                              Vu::Dicom::Services::StatusClass::Pending;
}

// Once its command is in, a request or the last response of an operation
// is followed by the peer waiting for us.
bool PeerWaitsAfter(const message_assembler& assembler) noexcept
{
    const std::int32_t field = assembler.command_field();
    return field >= 0 && (!(field & 0x8000) || !IsPending(assembler.status()));
}

// Only a pending C-FIND answer is followed at once by the next: a retrieve's
// pending answer comes before the peer prepares its next image, which takes
// longer than a receive would hold out for more.
bool MoreFollowsAtOnce(const message_assembler& assembler) noexcept
{
    constexpr std::int32_t kFindResponse = 0x8020;
    return assembler.command_field() == kFindResponse && IsPending(assembler.status());
}

}  // namespace

task<std::uint8_t> receive_associate(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters)
{
    associate_parser parser;
    std::uint8_t type = 0;
    for (;;) {
        const bool done = FeedHeld(s->receive_chain, [&](const std::uint8_t* b, const std::uint8_t* e, bool& finished) {
            const std::size_t used = parser.parse(b, e, *parameters.Get());
            type = parser.take_completed();
            finished = type != 0;
            return used;
        });
        if (done)
            co_return type;
        co_await net::receive(s);
    }
}

task<received_message> receive_message(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters)
{
    message_assembler assembler(*parameters.Get());
    pdata_parser parser;
    for (;;) {
        const bool done = FeedHeld(s->receive_chain, [&](const std::uint8_t* b, const std::uint8_t* e, bool& finished) {
            const std::size_t used = assemble(parser, assembler, b, e);
            finished = assembler.complete() || parser.release_requested();
            return used;
        });
        if (done)
            break;
        // A run of matches is taken in together; the rest of a message the
        // peer then waits for us to answer is taken as soon as it is there.
        // Until its command is in, a message's start keeps what the one
        // before it left.
        if (assembler.command_field() >= 0)
            s->coalesce_at_most = PeerWaitsAfter(assembler) ? parser.pdu_bytes_left() : SIZE_MAX;
        co_await net::receive(s);
    }
    s->coalesce_at_most = MoreFollowsAtOnce(assembler) ? SIZE_MAX : 0;
    received_message result;
    if (parser.release_requested()) {
        result.releaseRequested = true;
        co_return result;
    }
    result.message = assembler.message();
    result.contextId = parser.context_id();
    result.commandField = assembler.command_field();
    result.status = assembler.status();
    co_return result;
}

task<std::uint8_t> receive_release(net::stream_ptr s)
{
    release_parser parser;
    for (;;) {
        const bool done = FeedHeld(s->receive_chain, [&](const std::uint8_t* b, const std::uint8_t* e, bool& finished) {
            const std::size_t used = parser.parse(b, e);
            finished = parser.result() != 0;
            return used;
        });
        if (done)
            co_return parser.result();
        co_await net::receive(s);
    }
}

task<void> send_associate(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters)
{
    if (parameters->pduType == Ko::Dicom::AssociateReject)
        encode_associate_reject(s->send_chain, *parameters.Get());
    else
        encode_associate(s->send_chain, *parameters.Get());
    co_await net::send(s);
}

task<void> send_release(net::stream_ptr s, pdu_type type)
{
    encode_release(s->send_chain, type);
    co_await net::send(s);
}

task<void> send_message(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters,
                        Ko::Handle<Vu::Dicom::Dataset> message)
{
    const std::uint32_t maximum = parameters->maximumLength;
    co_await send_message(std::move(s), std::move(parameters), std::move(message), maximum);
}

task<std::uint8_t> send_message(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters,
                                Ko::Handle<Vu::Dicom::Dataset> message, std::uint32_t maximumLength)
{
    prepared_message prepared = prepare_message(*parameters.Get(), *message.Get(), maximumLength);
    stream_output output(s);
    write_message(output, prepared, *message.Get());
    co_await net::send_pieces(s, output.held());
    output.sent();
    co_return prepared.context->id;
}

}  // namespace ko::dicom
