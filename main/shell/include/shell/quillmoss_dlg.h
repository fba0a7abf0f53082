// CQuillmossKRMDlg: the program's main window. A modal dialog whose loop is
// the program's only loop; it hosts the five main pages in a property sheet
// without tabs (the start page always, the others when their subsystem
// installed them, shell/main_pages.h), the status area for progress bars and
// the forwarding status line, receives the store thread's messages
// (0x42B queues changed, 0x42C forwarding text changed), decides whether the
// program may close, and saves the workstation's settings when it goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/color_static.h"
#include "controls/property_sheet_control.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "shell/main_dialog.h"
#include "shell/page_main.h"
#include "shell/temporary_retrieved_images.h"
#include "utility_ui/control_position_manager.h"

class CBackgroundImageDownloader;
class CKoDicomImageWrapperList;

class CQuillmossKRMDlg : public CDialog, public IQuillmossKRMDlg {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT IDC_PAGE_AREA = 1000;
    static constexpr UINT IDC_STATUS_AREA = 1001;
    static constexpr UINT IDC_FORWARDING_STATUS = 1002;
    // The store thread's messages: the queues changed, the status text changed.
    static constexpr UINT kQueuesChangedMessage = 0x42B;
    static constexpr UINT kForwardingTextMessage = 0x42C;

    explicit CQuillmossKRMDlg(CWnd* parent = nullptr);
    ~CQuillmossKRMDlg() override;
    HICON GetProgramIcon() const { return m_icon; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // The main window as the rest of the program sees it.
    HWND GetMainWindow() const override { return GetSafeHwnd(); }
    BOOL ShowPage(UINT pageId) override;
    BOOL IsPreviousPage(UINT pageId) const override { return pageId == m_previousPage; }
    BOOL IsStartPageCurrent() const override;
    BOOL HasUnsavedImages() const override;
    void SetPatientFields(UINT pageId, const char* firstName, const char* lastName, const char* patientId,
                          double birthDate, const char* sex, const char* species, const char* breed) override;
    void SetModalityProgressionField(UINT pageId, const char* text) override;
    void SetViewingMode(BOOL viewing) override { m_viewingMode = viewing ? 1 : 0; }
    BOOL IsViewingMode() const override { return m_viewingMode != 0; }
    void DeleteTemporaryImages() override;
    void TakeImages(CKoDicomImageWrapperList& images) override;
    void AddTemporaryRetrievedImage(const char* sopInstanceUid) override;
    void KeepTemporaryRetrievedImage(const char* sopInstanceUid) override;
    void Minimize() override { ShowWindow(SW_MINIMIZE); }

    // Whether the page's subsystem is in the program.
    BOOL HasPage(UINT pageId) const;
    UINT GetCurrentPageId() const { return m_currentPage; }
    UINT GetPreviousPageId() const { return m_previousPage; }

    void SetCaptureInProgress(BOOL on) { m_captureInProgress = on ? 1 : 0; }
    BOOL IsCaptureInProgress() const { return m_captureInProgress != 0; }
    // The storage servers, by name, that the worklist capture page chose for
    // the images of the next capture; saving queues each new image for them.
    std::vector<CString>& GetCaptureStorageServers() { return m_captureStorageServers; }

    CKoDicomImageWrapperList& GetCurrentImages() { return *m_images; }
    // Fetches the full images of the open stamps ahead of their use; the
    // pages take what it fetched and empty it when the patient is left.
    CBackgroundImageDownloader& GetBackgroundDownloader() { return *m_downloader; }

    CPageMain& GetStartPage() { return m_pageMain; }
    COCTRLPColorStatic& GetForwardingStatusLine() { return m_forwardingStatus; }
    COCTRLPColorStatic& GetStatusArea() { return m_statusArea; }
    COCTRLPPropertySheetControl& GetSheet() { return m_sheet; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSizing(UINT side, LPRECT rect) override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    CPropertyPage* FindPage(UINT pageId) const;

    BYTE m_captureInProgress = 0;
    std::vector<CString> m_captureStorageServers;
    std::unique_ptr<CKoDicomImageWrapperList> m_images;
    std::unique_ptr<CBackgroundImageDownloader> m_downloader;
    CTemporaryRetrievedImages m_temporaryRetrieved;
    COCTRLPColorStatic m_statusArea;
    COCTRLPColorStatic m_forwardingStatus;
    CButton m_pageArea;
    COWPControlPositionManager m_positions;
    CRect m_minimumRect;
    UINT m_currentPage = 129;
    UINT m_previousPage = 129;
    CPageMain m_pageMain;
    std::vector<std::pair<UINT, std::unique_ptr<CPropertyPage>>> m_otherPages;
    COCTRLPPropertySheetControl m_sheet;
    BYTE m_viewingMode = 0;
    bool m_tornDown = false;
    // The program's icon (its first icon resource), null when it has none.
    HICON m_icon = nullptr;
};
