// CStoreImageDlg ("Storing Images"): the store run with a window. Every
// waiting image is a row (image UID, server, status) whose status follows
// the run; the run starts by itself half a second after the dialog opens, or
// at once with "Continue Submitting". "Cancel Submissions" before then ends
// the dialog with nothing sent. When nothing is waiting the dialog closes at
// once; after the run it closes with OK and the caller reads the counters.
#pragma once

#include "controls/dialog_base.h"
#include "controls/owner_drawn_button.h"
#include "dicom_client/store_run.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CStoreImageDlg : public COCTRLPDialog, public CStoreRun {
public:
    static constexpr UINT IDD = 13016;
    static constexpr UINT IDC_HEADING = 1160;
    static constexpr UINT IDC_IMAGES = 1049;
    static constexpr UINT IDC_CONTINUE = 3;
    static constexpr UINT_PTR kStartTimer = 1;
    static constexpr UINT kStartDelayMs = 500;

    explicit CStoreImageDlg(CWnd* parent = nullptr);
    ~CStoreImageDlg() override;

    BOOL DestroyWindow() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

    // TRUE once the run has begun (by the timer or the button).
    BOOL HasStarted() const { return m_started; }

    CListCtrl& GetImageList() { return m_list; }
    COCTRLPButton& GetContinueButton() { return m_continue; }
    COCTRLPButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    void ShowRowStatus(LONG recordNumber, const char* text) override;
    HWND Owner() const override { return GetSafeHwnd(); }
    // A modal communication window that closes itself.
    DWORD StoreFlags() const override { return 4; }

private:
    void StartRun();

    CStatic m_heading;
    CListCtrl m_list;
    COCTRLPButton m_continue, m_cancel;
    BOOL m_started = FALSE;
    BOOL m_timerSet = FALSE;
};
