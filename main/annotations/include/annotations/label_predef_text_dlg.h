// "Predefined Text": picks a stock phrase from the sorted list and keeps
// the list (New, Edit, Delete); its small editor writes one phrase.
#pragma once

#include "annotations/label_predef_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_ctrl.h"

class CLabelNewPredefinedTextDlg : public CDialog {
public:
    enum : UINT { kPhrase = 1275 };

    // Edit mode starts from the phrase; new mode from an empty edit.
    CLabelNewPredefinedTextDlg(bool editing, const CString& phrase, CWnd* parent = nullptr);

    // The phrase after OK, trimmed.
    CString phrase;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void CreateControls() override;

private:
    bool m_editing;
    CEdit m_edit;
    CButton m_ok, m_cancel;
};

class CLabelPredefinedTextDlg : public CDialog {
public:
    enum : UINT { kList = 1049, kNew = 1214, kEdit = 1275, kDelete = 1186, kWhole = 1440 };

    explicit CLabelPredefinedTextDlg(CLabelPredefTextDatabase& database, CWnd* parent = nullptr);

    // The chosen phrase after OK.
    CString phrase;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Fill();
    void SelectionChanged();
    // The database index of the selected item, or -1.
    int SelectedPhrase() const;

    CLabelPredefTextDatabase& m_database;
    CListBox m_list;
    CButton m_ok, m_cancel, m_new, m_edit, m_delete;
    CStatic m_separator, m_whole;
};
