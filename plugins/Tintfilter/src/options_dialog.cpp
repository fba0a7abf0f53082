#include "tintfilter/options_dialog.h"

namespace tintfilter {

namespace {

const char* const kIoLevels[] = {"Perio", "Endo", "Dentin-to-enamel Junction"};
const char* const kPanoLevels[] = {"Linear Contrast", "Best Contrast", "High Contrast"};
const char* const kCephLevels[] = {"None",       "Highpass", "Gradient", "General Enhance", "HR Enhance", "HS Enhance",
                                   "Test",       "Sharpen",  "Bone Density", "Edges",       "SC Display"};

CRect Units(const CDialog* dialog, int x, int y, int width, int height)
{
    CRect r(x, y, x + width, y + height);
    dialog->MapDialogRect(r);
    return r;
}

template <size_t N>
void Fill(CComboBox& box, const char* const (&items)[N])
{
    for (const char* item : items)
        box.AddString(item);
}

}  // namespace

COptionsDlg::COptionsDlg(VendorSettings& settings, CWnd* parent) : CDialog(IDD, parent), m_settings(settings)
{
    SetTemplateCaption("Vendor Filter Options");
}

void COptionsDlg::CreateControls()
{
    const CRect client = Units(this, 0, 0, 316, 183);
    SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_labels[0].Create("IO Enhancements:", kChild | SS_LEFT, Units(this, 5, 12, 105, 8), this, 11005);
    m_io.Create(kList, Units(this, 120, 10, 190, 270), this, kIoList);
    m_ioSharpen.Create("Sharpen", kCheck, Units(this, 120, 30, 190, 10), this, kIoSharpen);
    m_labels[1].Create("PANO Enhancements:", kChild | SS_LEFT, Units(this, 5, 58, 105, 8), this, 11008);
    m_pano.Create(kList, Units(this, 120, 55, 190, 270), this, kPanoList);
    m_panoSharpen.Create("Sharpen", kCheck, Units(this, 120, 74, 190, 10), this, kPanoSharpen);
    m_panoAccentuate.Create("Accentuate", kCheck, Units(this, 120, 85, 190, 10), this, kPanoAccentuate);
    m_labels[2].Create("CEPH Enhancements:", kChild | SS_LEFT, Units(this, 5, 112, 105, 8), this, 11009);
    m_ceph.Create(kList, Units(this, 120, 110, 190, 270), this, kCephList);
    m_cephSharpen.Create("Sharpen", kCheck, Units(this, 120, 130, 190, 10), this, kCephSharpen);
    m_stamps.Create("Allow the enhancement on stamp images", kCheck, Units(this, 5, 165, 190, 10), this, kStamps);
    m_ok.Create("OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, Units(this, 205, 162, 50, 14), this, IDOK);
    m_cancel.Create("Cancel", kChild | WS_TABSTOP, Units(this, 259, 162, 50, 14), this, IDCANCEL);
    Fill(m_io, kIoLevels);
    Fill(m_pano, kPanoLevels);
    Fill(m_ceph, kCephLevels);
}

BOOL COptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const VendorSettings& s = m_settings;
    m_io.SetCurSel(s.ioLevel);
    m_pano.SetCurSel(s.panoLevel);
    m_ceph.SetCurSel(s.cephLevel);
    m_ioSharpen.SetCheck(s.ioSharpen ? 1 : 0);
    m_panoSharpen.SetCheck(s.panoSharpen ? 1 : 0);
    m_panoAccentuate.SetCheck(s.panoAccentuate ? 1 : 0);
    m_cephSharpen.SetCheck(s.cephSharpen ? 1 : 0);
    m_stamps.SetCheck(s.filterStamps ? 1 : 0);
    return TRUE;
}

void COptionsDlg::OnOK()
{
    VendorSettings& s = m_settings;
    auto selected = [](const CComboBox& box, int none) {
        const int index = box.GetCurSel();
        return index < 0 ? none : index;
    };
    s.ioLevel = selected(m_io, 0);
    s.panoLevel = selected(m_pano, 1);
    s.cephLevel = selected(m_ceph, 8);
    s.ioSharpen = m_ioSharpen.GetCheck() ? 1 : 0;
    s.panoSharpen = m_panoSharpen.GetCheck() ? 1 : 0;
    s.panoAccentuate = m_panoAccentuate.GetCheck() ? 1 : 0;
    s.cephSharpen = m_cephSharpen.GetCheck() ? 1 : 0;
    s.filterStamps = m_stamps.GetCheck() ? 1 : 0;
    EndDialog(IDOK);
}

}  // namespace tintfilter
