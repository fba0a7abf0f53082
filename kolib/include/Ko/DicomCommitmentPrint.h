// The storage commitment and print services as objects, created with
// Ko_CreateDicomService over an association or a server definition. Neither
// fires events: their Advise and Unadvise answer E_NOTIMPL.
#pragma once

#include "Ko/DicomServices.h"

namespace Ko::Dicom::Services {

// Asks the peer to commit to the safekeeping of instances (storage
// commitment push model, as user). Each reader dataset is the action
// information of one request: Transaction UID (0008,1195) and the Referenced
// SOP Sequence (0008,1199). The writer gets each N-EVENT-REPORT request
// message the peer sends back, whole and uninterpreted. The report is awaited
// for "ReportTimeout" seconds (service options or the server definition; 60
// when neither has it) on the same association and, when a service provider
// is set, also on an association the peer opens to the provider's listener,
// calling our AE title from the one we called; there only the report of the
// transaction just requested is taken.
struct IServiceProvider;

struct IStorageCommit : IService {
    static constexpr GUID IID = {0x97537E23, 0xDBEA, 0x4D42, {0xA9, 0x9C, 0x14, 0xEF, 0x5A, 0x23, 0x44, 0x56}};
    using BaseInterface = IService;

    // One N-ACTION request and its response; E_FAIL for a failure status.
    virtual HRESULT RequestCommitment(IDataset* dataset) = 0;
    // One N-EVENT-REPORT request, answered; the message goes to the caller.
    virtual HRESULT ReceiveResult(IDataset** out) = 0;
    // Where reports on a new association are heard (the listener of
    // IRetrieve's C-MOVE receiver); null hears them on the same one only.
    virtual HRESULT SetServiceProvider(IServiceProvider* provider) = 0;

protected:
    ~IStorageCommit() = default;
};

// Drives a film printer (basic grayscale print management, as user). Each
// reader dataset describes one film session: its attributes, and in the
// Referenced Film Box Sequence (2000,0500) one item per film box with its own
// image box (2010,0510) and annotation box (2010,0520) items. The SOP class
// and instance UIDs the printer assigns are written back into those datasets.
struct IPrint : IService {
    static constexpr GUID IID = {0xF41B1556, 0x6D71, 0x4750, {0x8E, 0xB8, 0x2B, 0x2E, 0x8D, 0x11, 0x6B, 0xBB}};
    using BaseInterface = IService;

    virtual HRESULT CreateFilmSession(IDataset* session) = 0;
    virtual HRESULT CreateFilmBox(IDataset* filmBox) = 0;
    virtual HRESULT SetImageBox(IDataset* imageBox) = 0;
    virtual HRESULT SetAnnotationBox(IDataset* annotationBox) = 0;
    // Prints the film session, asks for the print job's status and deletes
    // the session.
    virtual HRESULT PrintFilmSession() = 0;

protected:
    ~IPrint() = default;
};

}  // namespace Ko::Dicom::Services
