// The work of one thumbnail load, shared by the entry that asked for it and
// the thread that does it, so that neither writes into the other: the
// thread writes only the result, and the entry reads it only once `done`
// is seen under the lock. A cancelled job's result is freed with the job.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "imaging/image.h"
#include "imaging_ui/thumbnail_entry.h"
#include "platform/ui/win_messages.h"

struct OIPThumbnailJob {
    tagOIPThumbnailRequest request{};
    HWND strip = nullptr;     // where a worker posts its completion
    bool textOnly = false;    // the entry's, copied: a worker never reads the entry

    // Written by the loader before `done`.
    std::unique_ptr<COIPImage> ownedResult;
    COIPImage* borrowedResult = nullptr;  // the caller's own image (borrow)
    UINT outcome = 0;                     // OIPLoadThumbnail's answer

    std::atomic<bool> cancelled{false};

    void MarkDone()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_signal.notify_all();
    }
    bool WaitDone(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_signal.wait_for(lock, limit, [this] { return m_done; });
    }
    bool IsDone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_done = false;
};

// The strip's private message for a worker's completion: lParam points at a
// new std::shared_ptr<OIPThumbnailJob> that the receiver deletes.
constexpr UINT kOIPThumbnailLoadedMessage = WM_APP + 0x3A15;

// A worker thread's body, and the count of running workers it keeps.
void OIPRunThumbnailWorker(std::shared_ptr<OIPThumbnailJob> job);
void OIPCountThumbnailWorkers(int change);
