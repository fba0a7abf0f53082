// CCompareDlg: "Compare Images", up to four images side by side, each in a
// viewer of its own (ids 110 to 113, entry i in viewer 110 + i). The viewers
// share the program-wide real-time filter, one tool, the show-information
// flag and, while Link Views is on, their zoom and panning. A copy to the
// clipboard needs the export permission and is recorded with the patient of
// the viewer's image. Entries past the fourth are kept but never shown.
#pragma once

#include <memory>
#include <vector>

#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "imaging/image_viewer_control.h"

class CKoDicomImageWrapper;
class COIPImage;

struct tagCOMPAREImageEntry {
    COIPImage* image = nullptr;
    // Non-zero: the dialog deletes the image when it closes.
    DWORD owned = 0;
    // The image's dataset, file name and caption; may be null.
    CKoDicomImageWrapper* wrapper = nullptr;
};

class CCompareDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 220;
    static constexpr UINT IDC_DONE = 2;
    static constexpr UINT IDC_SHOW_TEXT = 3;
    static constexpr UINT IDC_LINK_VIEWS = 4;
    static constexpr UINT IDC_FILTER = 1665;
    static constexpr UINT IDC_STATUS = 1001;
    static constexpr UINT kFirstViewer = 110;
    static constexpr int kViewers = 4;

    CCompareDlg();
    ~CCompareDlg() override;

    void AddImage(COIPImage* image, CKoDicomImageWrapper* wrapper, DWORD owned);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    COIPImageViewerControl& GetViewer(int index) { return m_viewers[index]; }
    COCTRLPButtonWithHelp& GetDoneButton() { return m_done; }
    COCTRLPButtonWithHelp& GetShowTextButton() { return m_showText; }
    COCTRLPButtonWithHelp& GetLinkViewsButton() { return m_linkViews; }
    COCTRLPBitmapButton& GetFilterButton() { return m_filter; }
    COCTRLPGraphicButtonListCtrl* GetFilterList() const { return m_filterPopup.GetList(); }
    // The grid area of the viewers (client coordinates).
    CRect GetGridArea() const;

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Arrange();
    void ShowImages(BOOL firstTime);
    void ShowEntry(int index, BOOL firstTime);
    void ApplyShowText();
    void ApplyLinkViews();
    void Refilter();
    LRESULT OnViewerNotice(WPARAM code, LPARAM value);
    std::vector<COIPImageViewerControl*> ShownViewers();
    void ClearViews();

    std::vector<tagCOMPAREImageEntry> m_entries;
    COIPImageViewerControl m_viewers[kViewers];
    COCTRLPButtonWithHelp m_done, m_showText, m_linkViews;
    COCTRLPBitmapButton m_filter;
    COCTRLPColorStatic m_status;
    mutable COCTRLPGraphicButtonPopup m_filterPopup;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    CWnd* m_previousStatusHost = nullptr;
    BOOL m_statusHosted = FALSE;
};
