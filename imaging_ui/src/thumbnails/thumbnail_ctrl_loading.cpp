// The strip's loading: one queued load at a time for the shown cells,
// suspending and stopping, and the completions posted by the workers.
#include <thread>

#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "thumbnail_job.h"

BOOL COIPThumbnailCtrl::IsAnyLoadPending()
{
    for (const auto& entry : m_entries)
        if (entry->IsLoadPending())
            return TRUE;
    return FALSE;
}

void COIPThumbnailCtrl::WaitForLoads()
{
    // Loads are set up on this thread only, so none can be half made here;
    // the yield gives a worker that is about to finish its turn.
    while (IsAnyLoadPending())
        std::this_thread::yield();
}

void COIPThumbnailCtrl::LoadNextVisible()
{
    if (!m_useLoaderThreads || !m_queueLoading || m_stopping || m_loadingSuspended)
        return;
    // One load at a time, also when a paint comes while one runs.
    for (const auto& entry : m_entries)
        if (entry->IsLoading())
            return;
    for (const auto& cell : m_cells) {
        COIPThumbnailCtrlEntry* entry = GetEntry(cell->entryIndex);
        if (entry && entry->HasPendingLoad()) {
            entry->Load(0);
            return;
        }
    }
}

void COIPThumbnailCtrl::SuspendLoading(BOOL suspend)
{
    if (suspend) {
        m_loadingSuspended = TRUE;
        std::this_thread::yield();
        WaitForLoads();
        for (const auto& entry : m_entries)
            entry->WaitForLoader(m_waitLimit);
        return;
    }
    m_loadingSuspended = FALSE;
    if (GetSafeHwnd())
        Invalidate(TRUE);
    LoadNextVisible();
}

void COIPThumbnailCtrl::StopLoading(int waitLimit)
{
    StopAnimation();
    m_waitLimit = waitLimit;
    m_stopping = TRUE;
    m_loadingSuspended = TRUE;
    WaitForLoads();
    SuspendLoading(TRUE);
}

void COIPThumbnailCtrl::Reset()
{
    StopAnimation();
    m_stopping = FALSE;
    m_loadingSuspended = FALSE;
    m_verticalPosition = 0;
    m_horizontalPosition = 0;
    if (m_scrollBar) {
        if (m_scrollBar->GetSafeHwnd())
            m_scrollBar->DestroyWindow();
        m_scrollBar.reset();
    }
    m_captionFont.reset();
    DestroyCells();
    RemoveAllEntries();
    LayoutCells();
}

void COIPThumbnailCtrl::OnEntryLoaded(const std::shared_ptr<OIPThumbnailJob>& job)
{
    // The entry may be gone, or may have moved on to another load: only
    // the entry still waiting for this very job takes its result.
    int index = -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->CompleteLoad(job)) {
            index = static_cast<int>(i);
            break;
        }
    if (m_stopping)
        return;
    int cell = -1;
    if (index >= 0 && FindCell(index, &cell))
        m_cells[static_cast<size_t>(cell)]->Invalidate(FALSE);
    LoadNextVisible();
}
