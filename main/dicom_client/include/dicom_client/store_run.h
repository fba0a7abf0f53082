// A store run: a snapshot of the to-store queue, every waiting record
// checked, the images sent server by server (CT images one per store), and
// every record settled as soon as its outcome is known: a stored image
// leaves the queue, a failed one leaves it for the failed-store queue with
// its kind and message. A record's slot is deleted only while it still holds
// the snapshot's image and server, so a slot freed and reused meanwhile
// keeps its new record.
#pragma once

#include <cstdint>
#include <vector>

#include "Ko/DicomAssociation.h"
#include "databases/database_info.h"
#include "databases/to_store_queue.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class CKoDicomLogging;
class CKoDicomCommunicationTransferList;
class CKoDicomCommunicationTransferListEntry;

class CStoreRun {
public:
    CStoreRun();
    virtual ~CStoreRun();
    CStoreRun(const CStoreRun&) = delete;
    CStoreRun& operator=(const CStoreRun&) = delete;

    // TRUE when entries remain after the open-server records were expanded
    // and the records of missing servers and images were failed.
    BOOL PrepareSnapshot();
    // -1 a queueing failed, 0 nothing to expand, 1 records were replaced.
    int ExpandOpenServerRecords();
    void DropRecordsOfInvalidServers();
    void DropRecordsOfMissingImages();
    // CT images one by one, then one group per server, checking the stop
    // event before each; reads the database information first.
    void RunPasses();
    BOOL StoreGroup(const CString& serverName, const std::vector<size_t>& group);
    BOOL StoreSingle(const CString& serverName, size_t entry);

    uint32_t GetAttempted() const { return m_attempted; }
    uint32_t GetSucceeded() const { return m_succeeded; }
    uint32_t GetFailed() const { return m_failed; }
    BOOL WasCancelled() const { return m_cancelled; }
    // Records settled (deleted from the to-store queue) by this run.
    uint32_t GetSettled() const { return m_settled; }
    const std::vector<tagKRMToStoreRecordSnapshotEntry>& GetSnapshot() const { return m_snapshot; }

    // The transfer list's two callbacks; the user value is the run.
    static int OnPrepareEntry(const CKoDicomServerEntry* server, Ko::Dicom::IAssociation* association,
                              CKoDicomLogging* log, BOOL skipPreparation, BOOL explicitSyntax,
                              CKoDicomCommunicationTransferListEntry* entry, uintptr_t run);
    static void OnEntryFinished(const CKoDicomServerEntry* server, CKoDicomLogging* log,
                                CKoDicomCommunicationTransferListEntry* entry, uintptr_t run);

protected:
    // The dialog shows each record's progress in its row.
    virtual void ShowRowStatus(LONG /*recordNumber*/, const char* /*text*/) {}
    virtual HWND Owner() const { return nullptr; }
    virtual DWORD StoreFlags() const { return 6; }
    void SetStopEvent(HANDLE stop) { m_stop = stop; }
    // The dialog lets go of its snapshot with its window.
    void ClearSnapshot() { m_snapshot.clear(); }

private:
    // Files the failure and, once it is filed, settles the record.
    void Fail(size_t index, const char* server, uint32_t kind, const CString& message, uint16_t attempts);
    void Succeed(size_t index);
    void Settle(size_t index);
    void Drop(size_t index, const CString& message);

    std::vector<tagKRMToStoreRecordSnapshotEntry> m_snapshot;
    std::vector<uint8_t> m_notAccepted;
    std::vector<uint8_t> m_awaitingCommitment;
    std::vector<uint8_t> m_counted;
    CKRMDatabaseInfo m_info;
    HANDLE m_stop = nullptr;
    uint32_t m_attempted = 0;
    uint32_t m_succeeded = 0;
    uint32_t m_failed = 0;
    uint32_t m_settled = 0;
    BOOL m_cancelled = FALSE;
    BOOL m_commitGroup = FALSE;
};

// The run without windows, as the forwarding worker runs it.
class CBackgroundStoreRun : public CStoreRun {
public:
    explicit CBackgroundStoreRun(HANDLE stop);
    int Run();
};

// Closes the log and, when DICOM communications are logged, starts the
// forward log of the server in the log folder, flushed after every line.
void OpenForwardLog(const CKoDicomServerEntry& server, CKoDicomLogging& log);
// The program's DICOM communication log, when open, records each group
// sent: the server, the images with their outcome and the run's result.
void RecordForwardInCommunicationLog(const CKoDicomServerEntry& server, const CKoDicomCommunicationTransferList& list,
                                     int result);
