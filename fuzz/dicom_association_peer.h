// What fuzz_dicom_association_peer does with one input, shared with the test
// that replays its corpus under the ordinary compiler: a loopback client
// sends the input as a peer's bytes to a listening socket of ours (then
// closes its sending side), and an association accepted from it reads the
// request, accepts what was proposed, answers each request message and the
// peer's release. Every operation must end with a result code, and the
// association must be closed at the end.
#pragma once

#include "dicom_service_peer.h"

namespace dicom_fuzz {

struct PeerListener {
    Ko::Net::Socket socket;
    int port = 0;

    PeerListener()
    {
        if (FAILED(Ko_CreateSocket(nullptr, socket.ReleaseAndGetAddressOf())))
            std::abort();
        Ko::Net::Endpoint any;
        KoString header{};
        KoString* host = nullptr;
        Ko_CreateStringReference("127.0.0.1", 9, &header, &host);
        if (FAILED(Ko_ResolveAddress(host, 0, any.ReleaseAndGetAddressOf())) || FAILED(socket->Bind(any.Get())) ||
            FAILED(socket->Listen()))
            std::abort();
        Ko::Net::ISocketInfo* info = nullptr;
        socket->QueryInterface(Ko::Net::ISocketInfo::IID, reinterpret_cast<void**>(&info));
        Ko::Net::Endpoint local;
        info->GetLocalEndpoint(local.ReleaseAndGetAddressOf());
        info->Release();
        sockaddr_in address{};
        local->GetAddress(reinterpret_cast<BYTE*>(&address));
        port = ntohs(address.sin_port);
    }
};

inline PeerListener& Listener()
{
    static PeerListener listener;
    return listener;
}

// Sends the bytes, closes its sending side, then reads until our side closes.
inline void PlayPeer(int port, const std::uint8_t* data, std::size_t size)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        SendAndDrain(fd, data, size);
    ::close(fd);
}

inline Ko::Handle<Vu::Dicom::Dataset> AnswerTo(Ko::Dicom::IDataset* request)
{
    Ko::Handle<Vu::Dicom::Dataset> message;
    if (FAILED(Vu::Dicom::Dataset::From(request, message)))
        std::abort();  // Receive hands out the library's datasets only
    Ko::Handle<Vu::Dicom::Dataset> answer = Vu::Dicom::Dataset::Create();
    for (std::uint32_t tag : {0x00000002u, 0x00000003u})
        if (Vu::Dicom::Element* uid = message->FindElement(tag))
            answer->Put(Vu::Dicom::Element::Copy(*uid));
    const auto put = [&](std::uint32_t tag, std::uint16_t value) {
        Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
        element->Value().append_numbers(std::span<const std::uint16_t>(&value, 1));
        answer->Put(std::move(element));
    };
    put(0x00000100, static_cast<std::uint16_t>(message->GetCommandField() | 0x8000));
    put(0x00000800, 0x0101);
    put(0x00000900, 0);
    return answer;
}

inline void FeedAssociationPeer(const std::uint8_t* data, std::size_t size)
{
    PeerListener& listener = Listener();
    std::thread peer(PlayPeer, listener.port, data, size);
    Ko::Dicom::Association association;
    if (FAILED(Ko_CreateDicomAssociation(nullptr, nullptr, association.ReleaseAndGetAddressOf())))
        std::abort();
    Ko::Dicom::IAssociationTimeouts* timeouts = nullptr;
    association->QueryInterface(Ko::Dicom::IAssociationTimeouts::IID, reinterpret_cast<void**>(&timeouts));
    timeouts->SetTimeouts(2000, 2000, 2000);
    timeouts->Release();
    if (listener.socket->Accept(association.Get()) == S_OK) {
        Ko::Dicom::AssociationData response;
        association->GetResponse(response.ReleaseAndGetAddressOf());
        for (UINT i = 0; i < response->GetPresentationContextCount() && i < 128; ++i) {
            Ko::Dicom::PresentationContext context;
            if (response->GetPresentationContext(i, context.ReleaseAndGetAddressOf()) == S_OK &&
                context->GetTransferSyntaxCount() > 0)
                context->AcceptTransferSyntax(0);
        }
        HRESULT result = association->Accept();
        for (int i = 0; i < 16 && result == S_OK; ++i) {
            Ko::Dicom::Dataset message;
            result = association->Receive(message.ReleaseAndGetAddressOf());
            if (result == 1) {
                association->ReleaseAssociation();
                break;
            }
            if (result == S_OK) {
                Ko::Handle<Vu::Dicom::Dataset> answer = AnswerTo(message.Get());
                result = association->Send(static_cast<Ko::Dicom::IDataset*>(answer.Get()));
            }
        }
    }
    association->Abort();
    if (association->IsEstablished() != 0)
        std::abort();
    peer.join();
}

}  // namespace dicom_fuzz
