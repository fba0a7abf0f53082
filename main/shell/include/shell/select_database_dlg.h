// CSelectDatabaseDlg: picks one of the configured local databases. Each
// configured folder is a large button with the database's name (its tool tip
// the description, address, department, contact information, notes and
// path); the current database is highlighted and missing folders are red.
// Clicking one ends the dialog with that folder as configured; "Edit
// Databases" opens the database list editor.
#pragma once

#include <functional>

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/dialog.h"

class CSelectDatabaseDlg : public CDialog {
public:
    static constexpr UINT IDD = 13085;
    static constexpr UINT IDC_EDIT_DATABASES = 1275;
    static constexpr UINT IDC_DATABASES = 1049;
    static constexpr UINT IDC_HEADING = 1160;
    static constexpr UINT kDatabaseClicked = 1034;

    static constexpr COLORREF kCurrentCaption = 0xFFFFFF;
    static constexpr COLORREF kCurrentTip = 0xE0E0E0;
    static constexpr COLORREF kCurrentBackground = 0x800000;
    static constexpr COLORREF kOtherCaption = 0xFF0000;
    static constexpr COLORREF kOtherTip = 0x800000;
    static constexpr COLORREF kMissingCaption = 0x0000FF;
    static constexpr COLORREF kMissingTip = 0x000080;

    explicit CSelectDatabaseDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void FillDatabaseList();
    // A database button clicked: its index in the configured list.
    void OnDatabaseClicked(UINT index);
    void OnEditDatabases();

    CString selectedFolder;

    COCTRLPGraphicButtonListCtrl& GetList() { return m_list; }
    COCTRLPButtonWithHelp& GetEditButton() { return m_edit; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }
    COCTRLPColorStatic& GetHeading() { return m_heading; }
    const CRect& GetMinimumRect() const { return m_minimumRect; }

    // The rectangle the dialog had when it last closed, kept in the
    // configuration so the dialog reopens there in a later run too (empty
    // until it first closed).
    static CRect GetLastRect();
    static void SetLastRect(const CRect& rect);

    // How "Edit Databases" runs the editor; tests replace it. It gives the
    // editor's result and the folder of a database it created.
    using EditorRunner = std::function<INT_PTR(CString& newDatabase)>;
    static void SetEditorRunner(EditorRunner runner);

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSizing(UINT side, LPRECT rect) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

private:
    COCTRLPButtonWithHelp m_edit, m_cancel;
    COCTRLPGraphicButtonListCtrl m_list;
    COCTRLPColorStatic m_heading;
    CRect m_minimumRect;
    LOGFONT m_captionFont{};
    LOGFONT m_tipFont{};
};

// Runs the dialog; with IDOK the folder chosen, as configured.
INT_PTR RunDatabaseSelection(CWnd* parent, CString& folder);
