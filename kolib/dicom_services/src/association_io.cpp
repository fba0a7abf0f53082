#include "association_io.h"

#include <utility>

namespace ko::dicom {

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
        co_await net::receive(s);
    }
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
    encode_message(s->send_chain, *parameters.Get(), *message.Get());
    co_await net::send(s);
}

}  // namespace ko::dicom
