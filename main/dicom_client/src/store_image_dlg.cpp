/*
 * Shows the queued images in a three-column list and sends them. OnInitDialog fills the list from
 * the snapshot that PrepareSnapshot builds and arms a short timer; the timer or the Continue
 * button then leads to StartRun, which runs the passes and ends the dialog. Progress comes back
 * through ShowRowStatus, keyed by record number. DestroyWindow stops the timer and drops the
 * snapshot.
 */
#include "dicom_client/store_image_dlg.h"

#include <QWidget>

#include "databases/record_text.h"
#include "utility/translator.h"

CStoreImageDlg::CStoreImageDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Storing Images");
}

CStoreImageDlg::~CStoreImageDlg() = default;

void CStoreImageDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_heading.Create("Storing images to the DICOM server(s).", child | SS_LEFT, r, this, IDC_HEADING);
    m_list.Create(child | WS_BORDER | WS_TABSTOP | LVS_REPORT, CRect(0, 0, 520, 240), this, IDC_IMAGES);
    m_continue.Create("Continue Submitting", child | WS_TABSTOP, CRect(0, 0, 150, 28), this, IDC_CONTINUE);
    m_cancel.Create("Cancel Submissions", child | WS_TABSTOP, CRect(0, 0, 150, 28), this, IDCANCEL);
    // Owner-drawn buttons give the layout no width of their own.
    m_continue.GetWidget()->setMinimumWidth(170);
    m_cancel.GetWidget()->setMinimumWidth(170);
    CDialogLayout layout(this);
    layout.Add(&m_heading, 0, 0, 1, 3);
    layout.Add(&m_list, 1, 0, 1, 3);
    layout.Add(&m_continue, 2, 1);
    layout.Add(&m_cancel, 2, 2);
    // Row 1 and column 0 take all the spare space, so the list grows with the dialog while the two
    // buttons stay at the bottom right.
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CStoreImageDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    m_continue.toolTipText = OSPTranslate("Continues submitting images.");
    m_cancel.toolTipText = OSPTranslate("Returns without submitting any additional images.");
    // With nothing left to send, the dialog ends here before the timer is armed, so StartRun is
    // not triggered for an empty snapshot.
    if (!PrepareSnapshot()) {
        EndDialog(IDOK);
        return TRUE;
    }
    m_list.InsertColumn(0, OSPTranslate("Image UID"), LVCFMT_LEFT, 260);
    m_list.InsertColumn(1, OSPTranslate("To Server"), LVCFMT_LEFT, 110);
    m_list.InsertColumn(2, OSPTranslate("Status"), LVCFMT_LEFT, 260);
    for (const tagKRMToStoreRecordSnapshotEntry& entry : GetSnapshot()) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), KRMFieldText(entry.entry.sopInstanceUid));
        if (row < 0)
            continue;
        // The record number ties the row to its queue record. Row and snapshot positions may
        // differ, because an entry whose row could not be inserted is skipped.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(entry.recordNumber));
        m_list.SetItemText(row, 1, KRMFieldText(entry.entry.serverNickname));
        m_list.SetItemText(row, 2, OSPTranslate("Pending"));
    }
    SetWindowPos(nullptr, 0, 0, 680, 400, SWP_NOMOVE | SWP_NOZORDER);
    m_timerSet = SetTimer(kStartTimer, kStartDelayMs) != 0;
    return TRUE;
}

BOOL CStoreImageDlg::DestroyWindow()
{
    if (m_timerSet)
        KillTimer(kStartTimer);
    m_timerSet = FALSE;
    ClearSnapshot();
    return COCTRLPDialog::DestroyWindow();
}

BOOL CStoreImageDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CONTINUE && HIWORD(wParam) == BN_CLICKED) {
        StartRun();
        return TRUE;
    }
    // Once the run has begun it finishes: what it settled must leave the
    // queue, so the dialog ends only with the run.
    if (LOWORD(wParam) == IDCANCEL && m_started)
        return TRUE;
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

void CStoreImageDlg::OnTimer(UINT_PTR id)
{
    if (id != kStartTimer) {
        COCTRLPDialog::OnTimer(id);
        return;
    }
    StartRun();
}

void CStoreImageDlg::StartRun()
{
    if (m_timerSet)
        KillTimer(kStartTimer);
    m_timerSet = FALSE;
    // The timer and the button may both ask; the run happens once.
    if (m_started || HasEnded())
        return;
    // Set before RunPasses, so that a second request or a cancel arriving while images are being
    // sent finds the run already begun.
    m_started = TRUE;
    m_continue.EnableWindow(FALSE);
    m_cancel.EnableWindow(FALSE);
    RunPasses();
    EndDialog(IDOK);
}

void CStoreImageDlg::ShowRowStatus(LONG recordNumber, const char* text)
{
    const int row = m_list.FindItemByData(static_cast<DWORD_PTR>(recordNumber));
    if (row < 0)
        return;
    m_list.SetItemText(row, 2, text);
    m_list.EnsureVisible(row, FALSE);
    // RunPasses works inside a message handler, so the row is painted at once instead of waiting
    // for the next paint message.
    m_list.UpdateWindow();
}
