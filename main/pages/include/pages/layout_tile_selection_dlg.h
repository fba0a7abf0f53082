// CLayoutTileSelectionDlg: picks one image out of a group that a page shows
// as one thumbnail. The group's layout is shown in a resizable window and
// choosing a tile ends the dialog with IDOK and that image selected (alone,
// with its frames) in the page's list. A group of exactly one image that the
// list holds is chosen at once without showing anything. The placement is
// kept for the run.
#pragma once

#include <memory>

#include "controls/dialog_base.h"
#include "layouts/layout_organizer.h"
#include "utility_ui/window_placement.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class COLPLayoutImageTrackerItem;

class CLayoutTileSelectionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 322;
    static constexpr UINT IDC_VIEW = 1486;
    static constexpr UINT kSelectionNotice = 0x402;

    explicit CLayoutTileSelectionDlg(CWnd* parent = nullptr);
    ~CLayoutTileSelectionDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

    // Borrowed; both must be set before the dialog runs.
    COLPLayoutOrganizerEntry* entry = nullptr;
    CKoDicomImageWrapperList* images = nullptr;
    BOOL autoChoose = TRUE;
    // Null until an image is chosen.
    CKoDicomImageWrapper* chosen = nullptr;

    // Null while no layout view is installed.
    COLPLayoutView* GetView() { return m_view.get(); }
    // Answers as the view's selection notice is answered.
    LRESULT OnSelectionNotice(WPARAM code, LPARAM tile);

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    BOOL ChooseItem(const COLPLayoutImageTrackerItem* item);

    std::unique_ptr<COLPLayoutView> m_view;
    BOOL m_busy = FALSE;
};

// The list's image that shows the tracker item: the one holding its frame,
// else, when the item's image has a name, the one of that SOP instance UID.
CKoDicomImageWrapper* FindImageOfTrackerItem(const CKoDicomImageWrapperList& images,
                                             const COLPLayoutImageTrackerItem* item);
