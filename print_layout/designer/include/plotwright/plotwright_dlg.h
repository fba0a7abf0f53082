// CPlotwrightDlg: Plotwright's main window. It lists the print image layout
// files of the layouts folder with their particulars, previews the one
// picked, and creates, duplicates, edits and deletes layouts, each change
// written to its file at once. Closing it ends the program.
#pragma once

#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "print_layout_control/print_image_layout_control.h"
#include "platform/ui/list_ctrl.h"
#include "print_layout/print_image_layout.h"
#include "utility_ui/image_list.h"

namespace plotwright {

class CPlotwrightDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT IDC_LIST = 1000;
    static constexpr UINT IDC_PREVIEW = 1001;
    static constexpr UINT IDC_NAME = 1003;
    static constexpr UINT IDC_DESCRIPTION = 1005;
    static constexpr UINT IDC_BUTTONS = 1087;
    static constexpr UINT ID_CREATE = 1009;
    static constexpr UINT ID_DELETE = 1010;
    static constexpr UINT ID_EDIT = 1011;
    static constexpr UINT ID_DUPLICATE = 1086;
    // The list's columns.
    enum Column { ColumnName, ColumnDescription, ColumnTiles, ColumnModalities, ColumnBackground,
                  ColumnOrientation, ColumnTextLines, ColumnFile, ColumnCount };
    static constexpr const char* kPickText = "<Pick an entry from the list above>";

    explicit CPlotwrightDlg(CWnd* parent = nullptr);
    ~CPlotwrightDlg() override;

    BOOL OnInitDialog() override;

    // Reads every layout file of the folder again; nothing is selected after it.
    void RefreshList();
    // The selected row's layout becomes the current one (none: cleared), and
    // the commands that need a selection follow.
    void OnListClick();
    void UpdateSelectionDisplay();
    void OnCreate();
    void OnDuplicate();
    void OnEdit();
    void OnDelete();

    // A path in the layouts folder that no file has yet: the name made safe
    // for a file name (letters, digits, blanks, "-", "." and "~" kept, every
    // other character "_") with ".PIL", else "_2", "_3", ... after the name.
    static CString MakeLayoutPath(const CString& name);

    CListCtrl& GetList() { return m_list; }
    COCTRLPGraphicButtonListCtrl& GetButtons() { return m_buttons; }
    COCTRLPPrintImageLayout& GetPreview() { return m_preview; }
    COCTRLPColorStatic& GetNameText() { return m_name; }
    COCTRLPColorStatic& GetDescriptionText() { return m_description; }
    const COSPImageList& GetRowImages() const { return m_rowImages; }
    const COPPPrintImageLayout& GetCurrent() const { return m_current; }
    const CStringArray& GetFiles() const { return m_files; }

protected:
    void CreateControls() override;
    void PlaceWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    BOOL HasSelection();
    // The layout dialog over a copy of the layout; TRUE with the result in it after OK.
    BOOL RunLayoutDialog(COPPPrintImageLayout& layout);
    // The current layout as a copy of the layout, saved to its own new file.
    void SaveAsNew(const COPPPrintImageLayout& layout);
    void AddRow(INT_PTR file, const COPPPrintImageLayout& layout);

    COCTRLPGraphicButtonListCtrl m_buttons;
    COCTRLPPrintImageLayout m_preview;
    COSPImageList m_rowImages;  // declared first: the list draws from it until it goes
    CListCtrl m_list;
    COCTRLPColorStatic m_description, m_name;
    CStringArray m_files;
    COPPPrintImageLayout m_current;
};

}  // namespace plotwright
