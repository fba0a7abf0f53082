// CImageBarManager: the one holder through which the pages open and close
// the image bar. At most one bar exists: opening one closes the previous
// one first, and the bar forgets itself here however its window ends. The
// bar borrows the open image list, so every page that replaces or frees
// the list closes the bar first.
#pragma once

#include <memory>
#include <mutex>

class CBackgroundImageDownloader;
class CImageBarDlg;
class CKoDicomImageWrapperList;

class CImageBarManager {
public:
    CImageBarManager() = default;
    ~CImageBarManager();
    CImageBarManager(const CImageBarManager&) = delete;
    CImageBarManager& operator=(const CImageBarManager&) = delete;

    // Closes any open bar, then opens one over the list; no bar when its
    // window cannot be made. The downloader may be null.
    void Show(CKoDicomImageWrapperList* images, CBackgroundImageDownloader* downloader);
    void Close();
    CImageBarDlg* GetBar() const { return m_bar; }
    // Called by the bar as its window ends.
    void Forget(CImageBarDlg* bar);

private:
    std::recursive_mutex m_lock;
    CImageBarDlg* m_bar = nullptr;
    // A bar whose window ended by itself, kept until none of its code runs.
    std::unique_ptr<CImageBarDlg> m_retired;
};

CImageBarManager& GetImageBarManager();
