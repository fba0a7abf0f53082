/*
 * Turns the hooks of one association and its stream into events for the client's sinks. Protocol
 * hooks fire on m_associationSinks and stream hooks on m_socketSinks, and the events carry the
 * owner's matching interface so that a sink can tell which association is speaking. A hook tests
 * Attached() before it touches m_owner or a list, so events flow between Attach and Detach; hooks
 * that run outside that span are dropped, not queued. Advise and Unadvise work on both lists and
 * do not depend on being attached.
 */
#include "association_callbacks.h"

#include "association.h"

namespace Vu::Dicom {

namespace {

// Converts to the interface base without adding a reference, so a sink that wants to keep the
// dataset after the event must take its own.
Ko::Dicom::IDataset* DatasetFace(Vu::Dicom::Dataset& message) noexcept { return &message; }

}  // namespace

void AssociationCallbacks::on_associate_request_written(ko::dicom::association& core)
{
    if (!Attached())
        return;
    m_associationSinks.Fire([&](Ko::Dicom::IAssociationEvents* s) { s->OnAssociateSent(m_owner->Face(), core.request.Get()); });
}

// Accept and reject raise the same event, so a sink has to look at the response to tell them
// apart. core.accepted() gives this end's role, not the outcome: an acceptor that has just refused
// a request still takes the first branch.
void AssociationCallbacks::AssociateAnswer(ko::dicom::association& core)
{
    if (!Attached())
        return;
    // The acceptor wrote the answer; the requester read it.
    if (core.accepted())
        m_associationSinks.Fire([&](Ko::Dicom::IAssociationEvents* s) { s->OnAssociateSent(m_owner->Face(), core.response.Get()); });
    else
        m_associationSinks.Fire(
            [&](Ko::Dicom::IAssociationEvents* s) { s->OnAssociateReceived(m_owner->Face(), core.response.Get()); });
}

void AssociationCallbacks::on_associate_accepted(ko::dicom::association& core) { AssociateAnswer(core); }

void AssociationCallbacks::on_associate_rejected(ko::dicom::association& core) { AssociateAnswer(core); }

void AssociationCallbacks::on_associate_request_read(ko::dicom::association& core)
{
    if (!Attached())
        return;
    m_associationSinks.Fire(
        [&](Ko::Dicom::IAssociationEvents* s) { s->OnAssociateReceived(m_owner->Face(), core.request.Get()); });
}

void AssociationCallbacks::on_message_written(ko::dicom::association&, Vu::Dicom::Dataset& message, std::uint8_t context)
{
    if (!Attached())
        return;
    m_associationSinks.Fire(
        [&](Ko::Dicom::IAssociationEvents* s) { s->OnMessageSent(m_owner->Face(), DatasetFace(message), context); });
}

void AssociationCallbacks::on_message_read(ko::dicom::association&, Vu::Dicom::Dataset& message, std::uint8_t context)
{
    if (!Attached())
        return;
    m_associationSinks.Fire(
        [&](Ko::Dicom::IAssociationEvents* s) { s->OnMessageReceived(m_owner->Face(), DatasetFace(message), context); });
}

void AssociationCallbacks::on_release_written(ko::dicom::association&)
{
    if (!Attached())
        return;
    m_associationSinks.Fire([&](Ko::Dicom::IAssociationEvents* s) { s->OnReleaseSent(m_owner->Face()); });
}

void AssociationCallbacks::on_release_read(ko::dicom::association&)
{
    if (!Attached())
        return;
    m_associationSinks.Fire([&](Ko::Dicom::IAssociationEvents* s) { s->OnReleaseReceived(m_owner->Face()); });
}

void AssociationCallbacks::on_abort_read(ko::dicom::association&, std::uint8_t source, std::uint8_t reason)
{
    if (!Attached())
        return;
    m_associationSinks.Fire([&](Ko::Dicom::IAssociationEvents* s) { s->OnAborted(m_owner->Face(), source, reason); });
}

// Not a hook: the error path calls it directly, and the error pointer goes to the sinks as it
// came.
void AssociationCallbacks::FireError(Ko::IError* error)
{
    if (!Attached())
        return;
    m_associationSinks.Fire([&](Ko::Dicom::IAssociationEvents* s) { s->OnError(m_owner->Face(), error); });
}

void AssociationCallbacks::on_connected(ko::net::stream&)
{
    if (!Attached())
        return;
    m_socketSinks.Fire([&](Ko::Net::ISocketEvents* s) { s->OnConnected(m_owner->SocketFace()); });
}

void AssociationCallbacks::on_received(ko::net::stream&, ko::io_buffer& buffer)
{
    if (!Attached())
        return;
    // Sinks see the part from position to size, in place and not copied: with position 16 and size
    // 100 they get data + 16 and 84 bytes. Position must not exceed size, or the subtraction would
    // wrap.
    m_socketSinks.Fire([&](Ko::Net::ISocketEvents* s) {
        s->OnReceived(m_owner->SocketFace(), buffer.data + buffer.position, static_cast<UINT>(buffer.size - buffer.position));
    });
}

void AssociationCallbacks::on_sent(ko::net::stream&, ko::io_buffer& buffer)
{
    if (!Attached())
        return;
    m_socketSinks.Fire([&](Ko::Net::ISocketEvents* s) {
        s->OnSent(m_owner->SocketFace(), buffer.data + buffer.position, static_cast<UINT>(buffer.size - buffer.position));
    });
}

void AssociationCallbacks::on_closed(ko::net::stream&)
{
    if (!Attached())
        return;
    m_socketSinks.Fire([&](Ko::Net::ISocketEvents* s) { s->OnClosed(m_owner->SocketFace()); });
}

void AssociationCallbacks::on_handshake_done(ko::net::stream&, ko::net::ssl_state&)
{
    if (!Attached())
        return;
    m_socketSinks.Fire([&](Ko::Net::ISocketEvents* s) { s->OnSecured(m_owner->SocketFace()); });
}

void AssociationCallbacks::on_shutdown_done(ko::net::stream&, ko::net::ssl_state&)
{
    if (!Attached())
        return;
    m_socketSinks.Fire([&](Ko::Net::ISocketEvents* s) { s->OnSecureShutdown(m_owner->SocketFace()); });
}

// The sink is offered to both lists, since one object may implement both event interfaces or just
// one of them.
HRESULT AssociationCallbacks::Advise(IUnknown* sink) noexcept
{
    const HRESULT socket = m_socketSinks.Advise(sink);
    const HRESULT association = m_associationSinks.Advise(sink);
    // Compares with S_OK instead of using SUCCEEDED, so an S_FALSE from one list does not count as
    // success.
    if (socket == S_OK || association == S_OK)
        return S_OK;
    // Neither list gave S_OK. A socket failure wins; otherwise the association list's result is
    // returned, so S_FALSE and E_NOINTERFACE give E_NOINTERFACE in either order.
    return FAILED(socket) ? socket : association;
}

HRESULT AssociationCallbacks::Unadvise(IUnknown* sink) noexcept
{
    // Both lists are asked before either result is tested; stopping at the first success would
    // leave a sink that is in both still receiving the other's events.
    const HRESULT socket = m_socketSinks.Unadvise(sink);
    const HRESULT association = m_associationSinks.Unadvise(sink);
    if (socket == S_OK || association == S_OK)
        return S_OK;
    return FAILED(socket) ? socket : association;
}

}  // namespace Vu::Dicom
