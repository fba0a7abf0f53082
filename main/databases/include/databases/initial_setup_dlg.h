// CInitialSettupDlg: the set-up confirmation the start-up shows, in one of
// two modes. First-run mode (the default) offers the preference pages a new
// installation should look at; database mode only the database engine page.
// Both put a heading and a note over the pages in one scrolling options
// list. OK lets every page check and store its values, then saves the
// configuration; a page that refuses keeps the dialog open with nothing
// saved. Pages come from the preference page makers (pref_page.h); any not
// registered is left out. In database mode without the engine page, OK asks
// for the image database folder instead, so that a bad folder can still be
// corrected.
#pragma once

#include "controls/dialog_base.h"
#include "controls/scrollable_options_list.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

class CInitialSettupDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13118;
    static constexpr UINT IDC_PLACEHOLDER = 1000;
    static constexpr UINT IDC_OPTIONS = 1001;
    static constexpr UINT kHeadingPicture = 13059;
    static constexpr COLORREF kNoteColour = 0x800000;
    // The one group every page of the dialog lies in.
    static constexpr int64_t kGroup = 1;

    explicit CInitialSettupDlg(CWnd* parent = nullptr, BOOL databaseMode = FALSE);

    BOOL OnInitDialog() override;
    void OnOK() override;

    BOOL m_databaseMode = FALSE;

    COCTRLPScrollableOptionsList& GetOptionsList() { return m_options; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

    // The page classes each mode offers, in order after the note.
    static const char* const kFirstRunPages[];
    static const int kFirstRunPageCount;
    static const char* const kDatabaseEnginePage;

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void FillOptions();
    void Layout();
    // The image database folder chosen by the user; FALSE when cancelled.
    BOOL AskDatabaseFolder();

    CStatic m_placeholder;
    COCTRLPScrollableOptionsList m_options;
    CButton m_ok;
    CButton m_cancel;
    int m_listLeft = 0;
    BOOL m_enginePageShown = FALSE;
};
