/*
 * Asks which compression to use when exporting images. The table of codes and texts fills the
 * combo box, and m_compression carries the value both ways: it picks the row shown at the start
 * and receives the chosen code on OK. Cancel leaves it unchanged.
 */
#include "shell/select_compression_dlg.h"

#include <QWidget>

#include "utility/translator.h"

namespace {

struct Entry {
    int code;
    const char* text;
};
constexpr Entry kEntries[] = {
    {0, "No Compression"}, {3, "JPEG Compression"}, {1, "RLE Compression"}, {6, "JPEG2000 Lossless Compression"}};

}  // namespace

CSelectCompressionDlg::CSelectCompressionDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Select Compression");
}

void CSelectCompressionDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    m_prompt.Create("Please select the compression that is to be used when exporting the images.",
                    WS_CHILD | WS_VISIBLE, r, this, IDC_PROMPT);
    m_combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_COMPRESSION);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_prompt, 0, 0);
    layout.Add(&m_combo, 1, 0);
    layout.AddButtonRow(2, {&m_ok, &m_cancel});
}

BOOL CSelectCompressionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the current settings.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancel the current operation.").GetString()));
    m_combo.ResetContent();
    for (const Entry& entry : kEntries) {
        const int index = m_combo.AddString(OSPTranslate(entry.text));
        // The code travels with the row because it differs from the row's position: the JPEG2000
        // text is the fourth entry, index 3, but its code is 6.
        m_combo.SetItemData(index, static_cast<DWORD_PTR>(entry.code));
        // A value of m_compression that is not in the table leaves no row selected; OnOK then
        // stores 0, No Compression.
        if (entry.code == m_compression)
            m_combo.SetCurSel(index);
    }
    return TRUE;
}

void CSelectCompressionDlg::OnOK()
{
    const int index = m_combo.GetCurSel();
    m_compression = index >= 0 ? static_cast<int>(m_combo.GetItemData(index)) : 0;
    EndDialog(IDOK);
}
