// The unit of work of every C-STORE: the images bound for one server, each
// with its SOP identity and transfer status. Before an entry goes out the
// list prepares it for the server (loading, class mapping, transfer syntax
// from what the server accepted, the definition's tag rules, re-encoding);
// the caller reads each entry's status and text afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Ko/DicomAssociation.h"
#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class CKoDicomLogging;
class CKoDicomCommunicationTransferList;

// The transfer status of an entry.
enum TransferStatus : int32_t {
    kTransferPending = 0,
    kTransferStored = 1,
    kTransferFailed = 2,
    kTransferUnreachable = 3,
    kTransferDuplicate = 4,
    kTransferMissingTags = 5,
    kTransferRejected = 6,
    kTransferInvalidFile = 7,
    kTransferMissingFile = 8,
    kTransferAbstractRejected = 9,
    kTransferNotCommitted = 10,
    kTransferCancelled = 11,
};

class CKoDicomCommunicationTransferListEntry {
public:
    // TRUE when the dataset is there (read now or before); 8 for a missing
    // file, 7 for one that does not read as DICOM.
    BOOL Load();
    // 1 ready to send, 0 skip this entry, -1 stop the run.
    int PrepareForTransfer(const CKoDicomServerEntry* server, Ko::Dicom::IAssociation* association,
                           CKoDicomLogging* log, BOOL skipPreparation, BOOL explicitSyntax);

    CString m_filePath;
    Ko::Dicom::Dataset m_dataset{nullptr};
    CString m_sopClassUid;
    CString m_sopInstanceUid;
    CString m_modality;
    CString m_transferSyntaxUid;
    CString m_transferSopClassUid;
    uintptr_t m_userValue = 0;
    int32_t m_status = kTransferPending;
    CString m_statusText;

private:
    friend class CKoDicomCommunicationTransferList;
    CKoDicomCommunicationTransferList* m_list = nullptr;
};

class CKoDicomCommunicationTransferList {
public:
    // 0 or less stops the entry's preparation with that result (0 skips the
    // entry, a negative value stops the whole run).
    using PrepareCallback = int (*)(const CKoDicomServerEntry* server, Ko::Dicom::IAssociation* association,
                                    CKoDicomLogging* log, BOOL skipPreparation, BOOL explicitSyntax,
                                    CKoDicomCommunicationTransferListEntry* entry, uintptr_t userValue);
    // Called when the list is done with an entry, sent or skipped.
    using CompletionCallback = void (*)(const CKoDicomServerEntry* server, CKoDicomLogging* log,
                                        CKoDicomCommunicationTransferListEntry* entry, uintptr_t userValue);

    CKoDicomCommunicationTransferList() = default;
    CKoDicomCommunicationTransferList(const CKoDicomCommunicationTransferList&) = delete;
    CKoDicomCommunicationTransferList& operator=(const CKoDicomCommunicationTransferList&) = delete;
    virtual ~CKoDicomCommunicationTransferList();

    virtual void SetPrepareCallback(PrepareCallback callback, uintptr_t userValue);
    virtual void SetCompletionCallback(CompletionCallback callback, uintptr_t userValue);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CKoDicomCommunicationTransferListEntry* GetAt(int index) const;

    // Null for an empty path or a file that does not exist.
    CKoDicomCommunicationTransferListEntry* AddFile(const char* path, const char* sopClassUid,
                                                    const char* sopInstanceUid, const char* modality,
                                                    uintptr_t userValue);
    CKoDicomCommunicationTransferListEntry* AddDataset(const Ko::Dicom::Dataset& dataset, BOOL copy,
                                                       uintptr_t userValue);
    void AddDatasets(const std::vector<Ko::Dicom::Dataset>& datasets, BOOL copy, uintptr_t userValue);

    CKoDicomCommunicationTransferListEntry* FindBySOPInstanceUID(const char* uid) const;
    void SetStatusBySOPInstanceUID(const char* uid, int32_t status, const char* text);
    void SetStatusOfPending(int32_t status, const char* text);
    int CountStored() const;
    BOOL AnyStored() const { return CountStored() > 0; }

    void CollectSOPClasses(const CKoDicomServerEntry* server, std::vector<CString>& classes) const;
    BOOL LoadModality(const char* modality, CKoDicomLogging* log);
    BOOL SplitMultiFrame(CKoDicomLogging* log);

    CKoDicomCommunicationTransferListEntry* First(const CKoDicomServerEntry* server,
                                                  Ko::Dicom::IAssociation* association, CKoDicomLogging* log,
                                                  BOOL skipPreparation, BOOL explicitSyntax);
    CKoDicomCommunicationTransferListEntry* Next(const CKoDicomServerEntry* server,
                                                 Ko::Dicom::IAssociation* association, CKoDicomLogging* log,
                                                 BOOL skipPreparation, BOOL explicitSyntax);
    BOOL FinishEntry(const CKoDicomServerEntry* server, CKoDicomLogging* log,
                     CKoDicomCommunicationTransferListEntry* entry);
    void Clear();

private:
    friend class CKoDicomCommunicationTransferListEntry;
    CKoDicomCommunicationTransferListEntry* Append(std::unique_ptr<CKoDicomCommunicationTransferListEntry> entry);

    std::vector<std::unique_ptr<CKoDicomCommunicationTransferListEntry>> m_entries;
    int m_cursor = -1;
    PrepareCallback m_prepare = nullptr;
    uintptr_t m_prepareValue = 0;
    CompletionCallback m_completion = nullptr;
    uintptr_t m_completionValue = 0;
};

// The communication log's blocks of a list and of one entry.
void LogTransferList(CKoDicomLogging& log, int indent, const char* title,
                     const CKoDicomCommunicationTransferList* list);
void LogTransferEntry(CKoDicomLogging& log, int indent, const char* title,
                      const CKoDicomCommunicationTransferListEntry* entry);
