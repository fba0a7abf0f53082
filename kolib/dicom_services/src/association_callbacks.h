// The hooks an association's protocol steps call, and
// Vu::Dicom::AssociationCallbacks, which turns the interesting ones (and the
// socket layer's) into the events of the association's two sink lists.
#pragma once

#include <atomic>
#include <cstdint>

#include "Ko/DicomAssociation.h"
#include "Ko/Socket.h"
#include "delegate_array.h"
#include "kodicom/dataset.h"
#include "stream.h"

namespace ko::dicom {

struct association;

// Every hook does nothing unless overridden.
class association_callbacks {
public:
    virtual ~association_callbacks() = default;
    virtual void on_before_associate(association&) {}
    virtual void on_associate_request_written(association&) {}
    virtual void on_before_associate_read(association&) {}
    virtual void on_associate_accepted(association&) {}
    virtual void on_associate_rejected(association&) {}
    virtual void on_associate_request_read(association&) {}
    virtual void on_before_message_write(association&, Vu::Dicom::Dataset&) {}
    virtual void on_message_written(association&, Vu::Dicom::Dataset&, std::uint8_t /*context*/) {}
    virtual void on_before_message_read(association&) {}
    virtual void on_message_read(association&, Vu::Dicom::Dataset&, std::uint8_t /*context*/) {}
    virtual void on_before_release_write(association&) {}
    virtual void on_release_written(association&) {}
    virtual void on_before_release_read(association&) {}
    virtual void on_release_read(association&) {}
    virtual void on_release_complete(association&) {}
    virtual void on_abort_read(association&, std::uint8_t /*source*/, std::uint8_t /*reason*/) {}
};

}  // namespace ko::dicom

namespace Vu::Dicom {

class Association;

class AssociationCallbacks final : public ko::dicom::association_callbacks,
                                   public ko::net::socket_callbacks,
                                   public ko::net::ssl_callbacks {
public:
    explicit AssociationCallbacks(Association* owner) noexcept : m_owner(owner) {}

    // While detached nothing is forwarded; the socket layer keeps its
    // pointers to this object, so detaching races with no firing thread.
    void Attach() noexcept { m_attached.store(true, std::memory_order_release); }
    void Detach() noexcept { m_attached.store(false, std::memory_order_release); }
    bool Attached() const noexcept { return m_attached.load(std::memory_order_acquire); }

    void on_associate_request_written(ko::dicom::association&) override;
    void on_associate_accepted(ko::dicom::association&) override;
    void on_associate_rejected(ko::dicom::association&) override;
    void on_associate_request_read(ko::dicom::association&) override;
    void on_message_written(ko::dicom::association&, Vu::Dicom::Dataset& message, std::uint8_t context) override;
    void on_message_read(ko::dicom::association&, Vu::Dicom::Dataset& message, std::uint8_t context) override;
    void on_release_written(ko::dicom::association&) override;
    void on_release_read(ko::dicom::association&) override;
    void on_abort_read(ko::dicom::association&, std::uint8_t source, std::uint8_t reason) override;

    void on_connected(ko::net::stream&) override;
    void on_received(ko::net::stream&, ko::io_buffer& buffer) override;
    void on_sent(ko::net::stream&, ko::io_buffer& buffer) override;
    void on_closed(ko::net::stream&) override;
    void on_handshake_done(ko::net::stream&, ko::net::ssl_state&) override;
    void on_shutdown_done(ko::net::stream&, ko::net::ssl_state&) override;

    // OnError goes out on the error path, after the hooks' own events.
    void FireError(Ko::IError* error);

    // Socket list first, then the association list.
    HRESULT Advise(IUnknown* sink) noexcept;
    HRESULT Unadvise(IUnknown* sink) noexcept;

    SinkList<Ko::Net::ISocketEvents>& SocketSinks() noexcept { return m_socketSinks; }
    SinkList<Ko::Dicom::IAssociationEvents>& AssociationSinks() noexcept { return m_associationSinks; }

private:
    void AssociateAnswer(ko::dicom::association& core);

    Association* m_owner;
    std::atomic<bool> m_attached{false};
    SinkList<Ko::Net::ISocketEvents> m_socketSinks;
    SinkList<Ko::Dicom::IAssociationEvents> m_associationSinks;
};

}  // namespace Vu::Dicom
