// Jobs and the DICOM network services that run as jobs over an association:
// a job's state moves once from not started through running to one end state,
// and it may be cancelled or aborted from any thread. A service reads its
// input from a data reader, writes what it produces to a data writer and
// reports its steps through the event interfaces below.
#pragma once

#include "Ko/DicomAssociation.h"
#include "Ko/DicomDataset.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"

namespace Ko {

// Job states.
inline constexpr LONG JobNotStarted = 0;
inline constexpr LONG JobRunning = 100;
inline constexpr LONG JobCompleted = 200;
inline constexpr LONG JobCancelled = -200;
inline constexpr LONG JobAborted = -500;
inline constexpr LONG JobFailed = 500;

struct IJob : IUnknown {
    static constexpr GUID IID = {0x9CD8E43C, 0xBF56, 0x4E5D, {0xB8, 0x4C, 0x7F, 0x7C, 0x68, 0x26, 0xF7, 0x26}};
    using BaseInterface = IUnknown;

    virtual LONG GetState() = 0;
    // Ends the job with its own result; the failure that ended it (hr < 0)
    // stays the thread's last error.
    virtual HRESULT Complete(HRESULT hr) = 0;
    // 0 when the job was running or not started; else the state, unchanged.
    virtual HRESULT Cancel() = 0;
    virtual HRESULT Abort() = 0;

protected:
    ~IJob() = default;
};

using Job = Handle<IJob>;

}  // namespace Ko

namespace Ko::Dicom::Services {

// Failure numbers of the service layer (category 0x20002).
inline constexpr HRESULT ServiceErrorConnect = 1;
inline constexpr HRESULT ServiceErrorRejected = 2;
inline constexpr HRESULT ServiceErrorSend = 3;
inline constexpr HRESULT ServiceErrorAssociation = 4;
inline constexpr HRESULT ServiceErrorProtocol = 5;
inline constexpr HRESULT ServiceErrorStatus = 6;
inline constexpr HRESULT ServiceErrorInvalidState = 7;
inline constexpr HRESULT ServiceErrorSubOperations = 8;
inline constexpr HRESULT ServiceErrorCompletedCancelled = 9;
inline constexpr HRESULT ServiceErrorCompletedAborted = 10;

struct IStore;
struct IQuery;
struct IRetrieve;

struct IDataReader : IUnknown {
    static constexpr GUID IID = {0x397F3301, 0x4732, 0x40F0, {0x89, 0x5D, 0xC6, 0x6F, 0x19, 0x1A, 0x09, 0x15}};
    using BaseInterface = IUnknown;

    // 0 with the next dataset; 1 at the end.
    virtual HRESULT Read(IDataset** out) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IDataReader() = default;
};

struct IDataWriter : IUnknown {
    static constexpr GUID IID = {0x097B09B9, 0x4FB2, 0x4AE2, {0xAB, 0xDC, 0x9C, 0xDB, 0xEF, 0xAA, 0x90, 0xD1}};
    using BaseInterface = IUnknown;

    virtual HRESULT Write(IDataset* dataset) = 0;
    virtual HRESULT Close() = 0;

protected:
    ~IDataWriter() = default;
};

struct IService : IJob {
    static constexpr GUID IID = {0xB9FEF410, 0xF3B3, 0x4E72, {0xB0, 0x39, 0xB6, 0x75, 0xB2, 0x48, 0x83, 0x3C}};
    using BaseInterface = IJob;

    virtual HRESULT SetReader(IDataReader* reader) = 0;
    virtual HRESULT SetWriter(IDataWriter* writer) = 0;
    // Proposes the service's presentation contexts and requests the association.
    virtual HRESULT Connect() = 0;
    // The whole job on the calling thread.
    virtual HRESULT Run() = 0;

protected:
    ~IService() = default;
};

using Service = Handle<IService>;

// The event interfaces: the firing object first; the results are ignored.
struct IDataReaderEvents : IUnknown {
    static constexpr GUID IID = {0x994EB794, 0x4B4B, 0x4261, {0x94, 0x1A, 0xDD, 0x6B, 0xFC, 0x9D, 0x88, 0xEE}};
    using BaseInterface = IUnknown;

    virtual void OnRead(IDataReader* reader, IDataset* dataset) = 0;
    // source: what could not be read (a directory reader gives the entry's path).
    virtual void OnReadError(IDataReader* reader, IUnknown* source, IError* error) = 0;

protected:
    ~IDataReaderEvents() = default;
};

struct IDataWriterEvents : IUnknown {
    static constexpr GUID IID = {0x2818D091, 0x4229, 0x447C, {0x95, 0x3D, 0x1D, 0x27, 0xBA, 0xB4, 0x9D, 0x88}};
    using BaseInterface = IUnknown;

    virtual void OnWritten(IDataWriter* writer, IDataset* dataset) = 0;
    virtual void OnWriteError(IDataWriter* writer, IDataset* dataset, IError* error) = 0;

protected:
    ~IDataWriterEvents() = default;
};

struct IStoreEvents : IUnknown {
    static constexpr GUID IID = {0xB2734411, 0x0FF2, 0x4F04, {0x98, 0x4B, 0x73, 0x47, 0x15, 0x61, 0x66, 0xCA}};
    using BaseInterface = IUnknown;

    virtual void OnStored(IStore* store, IDataset* dataset, IDataset* response) = 0;
    virtual void OnStoreError(IStore* store, IDataset* dataset, IError* error) = 0;

protected:
    ~IStoreEvents() = default;
};

struct IQueryEvents : IUnknown {
    static constexpr GUID IID = {0x0AC191D1, 0x073B, 0x4D7C, {0x9D, 0xAA, 0xEC, 0x0E, 0xA0, 0x1C, 0x87, 0x73}};
    using BaseInterface = IUnknown;

    virtual void OnMatch(IQuery* query, IDataset* response) = 0;
    virtual void OnQueryError(IQuery* query, IDataset* response, IError* error) = 0;

protected:
    ~IQueryEvents() = default;
};

// Its identifier is the retrieve interface's own.
struct IRetrieveEvents : IUnknown {
    static constexpr GUID IID = {0xB9BBBC58, 0x3737, 0x4B56, {0x87, 0xD4, 0xD2, 0x4A, 0xB5, 0x7F, 0x17, 0x43}};
    using BaseInterface = IUnknown;

    virtual void OnRetrieved(IRetrieve* retrieve, IDataset* message) = 0;
    virtual void OnRetrieveError(IRetrieve* retrieve, IDataset* message, IError* error) = 0;

protected:
    ~IRetrieveEvents() = default;
};

}  // namespace Ko::Dicom::Services
