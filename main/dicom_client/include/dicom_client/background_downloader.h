// CBackgroundImageDownloader: fetches the full images of image stamps ahead
// of need, one at a time on a worker thread, latest acquisition first, and
// keeps each fetched dataset until the user interface takes it (Part
// 16.122). The downloader is its own lock; the fetch runs unlocked.
//
// Stopping is cooperative: WaitForDownload clears the record of the worker,
// which notices after the image it is fetching. Every worker started is kept
// (its thread and whether it still runs) until it has ended, so Reset and the
// destructor wait for workers that were stopped without waiting: none of
// them can write into the arrays after they are gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/collections.h"
#include "platform/ole_date_time.h"
#include "platform/sync.h"

class CKoDicomImageWrapperList;

// A fetched full image.
struct CBackgroundImageDownloaderEntry {
    CString sopInstanceUid;
    Ko::Dicom::Dataset dataset;
};

// A stamp whose full image is wanted.
struct tagBGDownloaderItemToDownload {
    CString source;            // server name, "<Local Database>" or "<Local Database Ex>"
    CString additionalFolder;  // with "<Local Database Ex>"
    DATE acquisition = 0;      // Acquisition Date and Time
    CString studyInstanceUid;
    CString seriesInstanceUid;
    CString sopInstanceUid;
};

class CBackgroundImageDownloader : public CCriticalSection {
public:
    CBackgroundImageDownloader();
    CBackgroundImageDownloader(const CBackgroundImageDownloader&) = delete;
    CBackgroundImageDownloader& operator=(const CBackgroundImageDownloader&) = delete;
    // Waits for every worker still running, clears both arrays and closes
    // the finished event.
    ~CBackgroundImageDownloader();

    // Queues the stamps of the list not yet downloaded or queued, sorts the
    // queue latest first; with start, Start.
    void QueueStamps(CKoDicomImageWrapperList* list, BOOL start);
    // A worker begins when none is recorded and the queue is not empty.
    void Start();
    // Stops the recorded worker after its present image; with wait, keeps
    // dispatching window messages until that worker has ended.
    void WaitForDownload(BOOL wait);
    // The dataset fetched for the UID, handed out once; null when none.
    Ko::Dicom::Dataset TakeDownloaded(const char* sopInstanceUid);
    void Forget(const char* sopInstanceUid);
    void Clear();
    // WaitForDownload(yes), then waits for every worker stopped earlier,
    // then Clear.
    void Reset();
    INT_PTR GetQueueCount();
    INT_PTR GetDownloadedCount();
    // A worker is recorded (started and not yet stopped).
    BOOL HasWorker();
    // The worker's "BG Downloading" position, 0 to 1, for the interface to
    // show: the progress model is the user-interface thread's.
    double GetProgress() const { return m_progress; }

private:
    struct Worker {
        uint64_t generation = 0;
        std::atomic<bool> running{true};
        std::thread thread;
    };

    void Run(Worker* worker);
    // Dispatches window messages until none of the workers matching runs.
    void WaitForWorkers(uint64_t generation);
    void JoinEnded();

    CArray<CBackgroundImageDownloaderEntry*> m_downloaded;
    CArray<tagBGDownloaderItemToDownload*> m_queue;
    CString m_excludedUid;
    // The generation of the worker started last; 0 when none is recorded.
    uint64_t m_worker = 0;
    uint64_t m_lastGeneration = 0;
    HANDLE m_finished = nullptr;
    // Every worker started and not yet joined; touched on the user-interface
    // thread only.
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::atomic<double> m_progress{0.0};
};
