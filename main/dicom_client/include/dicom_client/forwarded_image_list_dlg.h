// CForwardedImageListDlg ("Images To Be Forwarded"): the to-store queue with
// the patient and study data of each image, a preview of an image on a
// double click, and removal of entries (asked twice when forwarded images
// are purged automatically, since a removed entry's image may then go).
#pragma once

#include <memory>
#include <vector>

#include "controls/dialog_base.h"
#include "controls/owner_drawn_button.h"
#include "controls/tree_view.h"
#include "databases/to_store_queue.h"
#include "platform/ui/static_ctrl.h"

class CForwardedImagePreview;

class CForwardedImageListDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13086;
    static constexpr UINT IDC_HEADING = 1160;
    static constexpr UINT IDC_IMAGES = 1049;
    static constexpr UINT IDC_REMOVE = 1186;
    static constexpr int kFileNameColumn = 11;

    explicit CForwardedImageListDlg(CWnd* parent = nullptr);
    ~CForwardedImageListDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

    // The list read again from the queue.
    void Refill();
    void OnRemove();
    // The row's image in the preview window (the previous one closed).
    void ShowPreview(HTREEITEM row);

    COCTRLPTreeViewCtrl& GetList() { return m_list; }
    COCTRLPButton& GetRemoveButton() { return m_remove; }
    COCTRLPButton& GetDoneButton() { return m_done; }
    // The preview window, or null.
    CWnd* GetPreview() const;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateButtons();
    void CopyMenu(HTREEITEM row);
    std::vector<HTREEITEM> SelectedRows();

    CStatic m_heading;
    COCTRLPTreeViewCtrl m_list;
    COCTRLPButton m_remove, m_done;
    std::unique_ptr<CForwardedImagePreview> m_preview;
};
