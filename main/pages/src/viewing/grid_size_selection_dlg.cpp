/*
 * Lets the user choose a number of thumbnail columns and rows by pointing at a grid of cells. The
 * picker reports hovering and picking through two private messages: hovering updates the text
 * below the grid, and picking stores the numbers and ends the dialog with IDOK. Callers should
 * read columns and rows after IDOK, since cancelling does not set them.
 */
#include "pages/grid_size_selection_dlg.h"

#include "controls/dialog_styling.h"
#include "utility/translator.h"

namespace {

constexpr UINT kCellBitmap = 180;
constexpr UINT kGridSizeSelectionDlgCancelBitmap = 147;
constexpr int kGridSizeSelectionDlgMargin = 5;

}  // namespace

CGridSizeSelectionDlg::CGridSizeSelectionDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Thumbnail Rows And Columns");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

void CGridSizeSelectionDlg::CreateControls()
{
    m_picker.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(5, 5, 315, 215), this, IDC_PICKER);
    m_sizeText.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 222, 190, 252), this, IDC_SIZE_TEXT);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(195, 222, 315, 252), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 320, 257, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CGridSizeSelectionDlg::OnInitDialog()
{
    // The base translates the controls and records the opening rectangle,
    // which the sizing rule keeps as the smallest size.
    COCTRLPDialog::OnInitDialog();
    StyleHelpButton(&m_cancel, kGridSizeSelectionDlgCancelBitmap, RGB(0xC0, 0xC0, 0xC0), nullptr, FALSE, OSP_NO_COLOR);
    m_cancel.SetHelpText(OSPTranslate("Do not change anything."));
    StyleTitleStatic(&m_sizeText, FALSE, TRUE, 0);
    m_picker.SetPicture(kCellBitmap, OSP_NO_COLOR);
    m_picker.SetHoverNotify(this, kHoverMessage);
    m_picker.SetSelectNotify(this, kPickMessage);
    MapMessage(kHoverMessage, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        CString text;
        text.Format(OSPTranslate("%lu columns x %lu rows"), static_cast<unsigned long>(wParam),
                    static_cast<unsigned long>(lParam));
        m_sizeText.SetWindowText(text);
        return 0;
    });
    // The numbers travel as columns in WPARAM and rows in LPARAM, the same order as in the hover
    // message. They are stored before EndDialog so that they are in place when the modal call
    // returns.
    MapMessage(kPickMessage, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        columns = static_cast<unsigned long>(wParam);
        rows = static_cast<unsigned long>(lParam);
        EndDialog(IDOK);
        return 0;
    });
    CRect client;
    GetClientRect(&client);
    OnSize(0, client.Width(), client.Height());
    return TRUE;
}

void CGridSizeSelectionDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // The base may report a size before the controls exist, so the button's window is the sign
    // that layout can begin.
    if (!m_cancel.GetSafeHwnd() || cx <= 0 || cy <= 0)
        return;
    CRect button;
    m_cancel.GetWindowRect(&button);
    const int width = button.Width(), height = button.Height();
    // The button keeps its size and sticks to the lower right corner; the rest is measured from
    // it. With a client area of 320 by 257 and a button of 120 by 30, the button goes to 195, 222,
    // the picker gets 310 by 215 and the text gets a width of 185.
    const int buttonLeft = cx - kGridSizeSelectionDlgMargin - width;
    const int buttonTop = cy - kGridSizeSelectionDlgMargin - height;
    m_cancel.SetWindowPos(nullptr, buttonLeft, buttonTop, width, height, SWP_NOZORDER);
    m_picker.SetWindowPos(nullptr, kGridSizeSelectionDlgMargin, kGridSizeSelectionDlgMargin, cx - 2 * kGridSizeSelectionDlgMargin, buttonTop - 2 - kGridSizeSelectionDlgMargin, SWP_NOZORDER);
    m_sizeText.SetWindowPos(nullptr, kGridSizeSelectionDlgMargin, buttonTop, buttonLeft - kGridSizeSelectionDlgMargin - kGridSizeSelectionDlgMargin, height, SWP_NOZORDER);
}
