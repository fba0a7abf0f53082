// The PDU-level steps of an association over a KoLib stream (plain or TLS):
// each runs a receive parser over the stream's receive chain, reading more
// only when the chain runs dry, and leaves bytes it did not consume there for
// the next step. Association PDUs are composed in the stream's send chain and
// handed whole to the stream; a message goes out in pieces as it is encoded.
#pragma once

#include <cstdint>

#include "association_data.h"
#include "dimse_message.h"
#include "stream.h"
#include "task.h"

namespace ko::dicom {

// One A-ASSOCIATE-RQ, -AC or -RJ parsed into the parameters; the PDU type.
// An A-ABORT raises a_abort.
task<std::uint8_t> receive_associate(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters);

struct received_message {
    Ko::Handle<Vu::Dicom::Dataset> message;  // empty for a release request
    std::uint8_t contextId = 0;
    std::int32_t commandField = -1;
    std::int32_t status = -1;
    bool releaseRequested = false;
};

// One DIMSE message on an established association, or the peer's release
// request.
task<received_message> receive_message(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters);

// The answer to our A-RELEASE-RQ: 6, or 5 when the peer asked at once too.
task<std::uint8_t> receive_release(net::stream_ptr s);

// Composes and sends one PDU or message.
task<void> send_associate(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters);
task<void> send_release(net::stream_ptr s, pdu_type type);
task<void> send_message(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters,
                        Ko::Handle<Vu::Dicom::Dataset> message);
// The same cut to a maximum PDU length other than the parameters' own;
// returns the presentation context's ID. Nothing is sent when the message
// cannot be encoded; PDUs go out while later ones are still being encoded.
task<std::uint8_t> send_message(net::stream_ptr s, Vu::Dicom::AssociationDataPtr parameters,
                                Ko::Handle<Vu::Dicom::Dataset> message, std::uint32_t maximumLength);

}  // namespace ko::dicom
