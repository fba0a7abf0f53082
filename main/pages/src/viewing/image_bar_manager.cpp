/*
 * Keeps at most one image bar current: Show closes the previous bar first, and Close destroys its
 * window before deleting the object. The lock is recursive because Show calls Close while holding
 * it.
 */
#include "pages/image_bar_manager.h"

#include "pages/image_bar_dlg.h"

CImageBarManager& GetImageBarManager()
{
    static CImageBarManager manager;
    return manager;
}

CImageBarManager::~CImageBarManager() = default;

void CImageBarManager::Show(CKoDicomImageWrapperList* images, CBackgroundImageDownloader* downloader)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    Close();
    auto* bar = new CImageBarDlg(images, downloader);
    m_bar = bar;
    if (!bar->CreateBar()) {
        m_bar = nullptr;
        delete bar;
    }
}

void CImageBarManager::Close()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_retired.reset();
    CImageBarDlg* bar = m_bar;
    if (!bar)
        return;
    // Cleared before the window goes, so a Forget call made during DestroyWindow finds no match
    // and cannot park the bar that is deleted below.
    m_bar = nullptr;
    if (bar->GetSafeHwnd())
        bar->DestroyWindow();
    m_retired.reset();
    delete bar;
}

void CImageBarManager::Forget(CImageBarDlg* bar)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_bar != bar)
        return;
    // Ended by its own window: deleted at the next opening or closing.
    m_bar = nullptr;
    m_retired.reset(bar);
}
