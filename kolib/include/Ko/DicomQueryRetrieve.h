// The DICOM query (C-FIND) and retrieve (C-GET, C-MOVE) services, and the
// service provider a retrieve asks for the listener on which a peer's C-MOVE
// sub-operations arrive. Both services take a set of allowed information
// models and pick one per request.
#pragma once

#include <cstdint>

#include "Ko/DicomServices.h"
#include "Ko/Socket.h"

namespace Ko::Dicom::Services {

// The information models, one bit each, as the services' model sets take them.
namespace QueryRetrieveModel {
inline constexpr std::uint64_t PatientRootFind = 0x1;
inline constexpr std::uint64_t PatientRootGet = 0x2;
inline constexpr std::uint64_t PatientRootMove = 0x4;
inline constexpr std::uint64_t StudyRootFind = 0x8;
inline constexpr std::uint64_t StudyRootGet = 0x10;
inline constexpr std::uint64_t StudyRootMove = 0x20;
inline constexpr std::uint64_t PatientStudyOnlyFind = 0x40;
inline constexpr std::uint64_t PatientStudyOnlyGet = 0x80;
inline constexpr std::uint64_t PatientStudyOnlyMove = 0x100;
inline constexpr std::uint64_t CompositeInstanceRootMove = 0x200;
inline constexpr std::uint64_t CompositeInstanceRootGet = 0x400;
inline constexpr std::uint64_t CompositeInstanceWithoutBulkDataGet = 0x800;
inline constexpr std::uint64_t ModalityWorklistFind = 0x1000;
inline constexpr std::uint64_t GeneralPurposeWorklistFind = 0x2000;
}  // namespace QueryRetrieveModel

struct IQuery : IService {
    static constexpr GUID IID = {0x42B209A8, 0xBAB8, 0x4433, {0x81, 0x8D, 0x97, 0xD7, 0x9C, 0x21, 0x41, 0xDC}};
    using BaseInterface = IService;

    // Only before the job runs: 0x8007139F otherwise, the set unchanged.
    virtual HRESULT SetModels(std::uint64_t models) = 0;
    // One C-FIND request for the identifier.
    virtual HRESULT SendQuery(IDataset* identifier) = 0;
    // The next response: 1 a match (pending), 0 the final success or warning
    // (carrying (0000,0850), the number of matches); a failure otherwise.
    virtual HRESULT ReceiveMatch(IDataset** response) = 0;

protected:
    ~IQuery() = default;
};

// Implemented by the caller of a C-MOVE or of a storage commitment: where to
// listen for the association the peer opens back to us (C-MOVE
// sub-operations, commitment reports) and whether to accept it. An object
// that also answers Ko::Net::ISocket is used as the listener itself.
struct IServiceProvider : IUnknown {
    static constexpr GUID IID = {0x522AF80B, 0x98E2, 0x409C, {0x90, 0x25, 0x19, 0xBA, 0x64, 0x60, 0xBF, 0xC1}};
    using BaseInterface = IUnknown;

    // TLS credentials for the listener, or null for a plain one.
    virtual HRESULT GetCredentials(ICredentials** out) = 0;
    virtual HRESULT GetEndpoint(Net::IEndpoint** out) = 0;
    // Decides on the contexts left in the association's response and accepts
    // (0) or rejects (1) it. The job has already refused other AE titles, and
    // contexts and syntaxes it cannot take (a retrieve: all but storage; a
    // commitment: all but the push model).
    virtual HRESULT AcceptAssociation(IAssociation* incoming) = 0;

protected:
    ~IServiceProvider() = default;
};

struct IRetrieve : IService {
    static constexpr GUID IID = {0xB9BBBC58, 0x3737, 0x4B56, {0x87, 0xD4, 0xD2, 0x4A, 0xB5, 0x7F, 0x17, 0x43}};
    using BaseInterface = IService;

    virtual HRESULT SetModels(std::uint64_t models) = 0;
    // Needed for C-MOVE models; null removes it.
    virtual HRESULT SetServiceProvider(IServiceProvider* provider) = 0;
    // One C-GET or C-MOVE request for the identifier.
    virtual HRESULT SendRetrieve(IDataset* identifier) = 0;
    // The next step: 1 an instance (already handed to the writer, when one
    // is set, before the peer was answered), 0 the final success or warning
    // (carrying (0000,0850), the number of instances); a failure otherwise.
    virtual HRESULT ReceiveResponse(IDataset** message) = 0;

protected:
    ~IRetrieve() = default;
};

}  // namespace Ko::Dicom::Services
