// The DICOM services as objects: verification (C-ECHO) and storage
// (C-STORE), created over an association or a server definition.
#pragma once

#include "Ko/DicomServices.h"
#include "Ko/Export.h"

namespace Ko::Dicom::Services {

struct IVerify : IService {
    static constexpr GUID IID = {0x54B2D378, 0x8F57, 0x4E8E, {0x81, 0x45, 0x7D, 0x9B, 0x56, 0xC5, 0x70, 0xFA}};
    using BaseInterface = IService;

    // One C-ECHO; the response message goes to the caller.
    virtual HRESULT Echo(IDataset** response) = 0;

protected:
    ~IVerify() = default;
};

struct IStore : IService {
    static constexpr GUID IID = {0xC04BFFD6, 0x00F0, 0x4B39, {0xB5, 0x22, 0x59, 0xD5, 0x2D, 0xC4, 0x07, 0x53}};
    using BaseInterface = IService;

    // One C-STORE: 0 stored (success or warning), 1 refused or not sendable
    // (reported through OnStoreError), negative when the association failed.
    // The response message, when one arrived, goes to the caller.
    virtual HRESULT StoreDataset(IDataset* dataset, IDataset** response) = 0;

protected:
    ~IStore() = default;
};

}  // namespace Ko::Dicom::Services

// The service of the kind (its interface identifier) over an association,
// or over a server definition, which then makes the association and adds its
// profile's contexts when the service connects. An unknown kind: E_NOINTERFACE.
KO_API HRESULT Ko_CreateDicomService(IUnknown* association, const GUID* kind, Ko::Dicom::Services::IService** out);
