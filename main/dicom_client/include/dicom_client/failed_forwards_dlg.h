// CFailedForwardsDlg ("Failed Forwards"): the failed-store queue as a list,
// from which the operator deletes entries, clears the duplicate-instance
// errors, resubmits entries unchanged, or corrects and resubmits them by
// their error kind (to the same or to another storage server, or with the
// missing mandatory values filled in). Every change
// goes straight to the queues and the list is read again after it.
#pragma once

#include <vector>

#include "controls/owner_drawn_button.h"
#include "databases/failed_store_queue.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CFailedForwardsDlg : public CDialog {
public:
    static constexpr UINT IDD = 13075;
    static constexpr UINT IDC_HEADING = 1160;
    static constexpr UINT IDC_FAILURES = 1049;
    static constexpr UINT IDC_CORRECT = 1363;
    static constexpr UINT IDC_RESUBMIT = 1365;
    static constexpr UINT IDC_CLEAR_DUPLICATES = 1364;
    static constexpr UINT IDC_DELETE = 1186;
    // The choices of the correction's button box.
    static constexpr int kResubmitAsItIs = 100, kOtherServer = 101, kCancelChoice = 102;

    explicit CFailedForwardsDlg(CWnd* parent = nullptr);
    ~CFailedForwardsDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The list read again from the queue, sorted by the current column.
    void Refill();
    void UpdateButtons();
    // Rows ordered by a column: 0 image UID, 1 server, 2 error kind, 3 message.
    void SortBy(int column);

    CListCtrl& GetList() { return m_list; }
    COCTRLPButton& GetCorrectButton() { return m_correct; }
    COCTRLPButton& GetResubmitButton() { return m_resubmit; }
    COCTRLPButton& GetClearDuplicatesButton() { return m_clearDuplicates; }
    COCTRLPButton& GetDeleteButton() { return m_delete; }
    COCTRLPButton& GetOkButton() { return m_ok; }

protected:
    void CreateControls() override;

private:
    void OnDelete();
    void OnClearDuplicates();
    void OnResubmit();
    void OnCorrectAndResubmit();
    // The row's listed record as its slot holds it now; FALSE when the slot
    // cannot be read or holds another failure since the list was read.
    BOOL ReadListed(int row, _KRMFailedStoreRecord& record) const;
    // The selected rows' records; FALSE when one of them cannot be read.
    BOOL ReadSelected(std::vector<_KRMFailedStoreRecord>& records);
    // Back into the to-store queue with 0 attempts, then out of this one;
    // a record that could not be queued stays where it is.
    static BOOL Requeue(const _KRMFailedStoreRecord& record, const char* server);
    // Deletes the listed record only while its slot still holds it.
    static BOOL DeleteIfStillListed(const _KRMFailedStoreRecord& record);
    // Missing mandatory values: each image's values entered, the file saved,
    // the image queued again; the first record that fails stops the run.
    void CorrectMissingData(const std::vector<_KRMFailedStoreRecord>& records);
    // The right click's menu: the clicked cell or the whole row to the clipboard.
    void CopyMenu(int row, int column, POINT at);

    std::vector<_KRMFailedStoreRecord> m_rows;  // in display order
    int m_sortColumn = 0;
    CStatic m_heading;
    CListCtrl m_list;
    COCTRLPButton m_correct, m_resubmit, m_clearDuplicates, m_delete, m_ok;
};
