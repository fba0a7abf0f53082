#include "plotwright/image_tile_dlg.h"

#include <cstdlib>

#include "controls/teeth_selection_functions.h"
#include "controls/designer_dialog_helpers.h"
#include "plotwright/program_teeth_definition.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace plotwright {

using namespace qm::controls;

namespace {

constexpr const char* kSeparator = "-----------------";
// The modalities offered, "General" (any modality) first; the lines only
// group them.
const char* const kModalities[] = {"CR", "DX", "IO", "PX", kSeparator, "ES", "XC", kSeparator, "OT", "HC"};

// An unsigned number typed in an edit; 0 and anything but a number give 1,
// the first instance or group.
UINT NumberOrOne(const CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    const unsigned long value = std::strtoul(text.GetString(), nullptr, 10);
    return value == 0 || value > 0xFFFFFFFFul ? 1u : static_cast<UINT>(value);
}

}  // namespace

CImageTileDlg::CImageTileDlg(CWnd* parent) : COCTRLPDialog(IDD, parent), m_definition(ProgramTeethDefinition())
{
    SetTemplateCaption("Image Tile");
    eraseBackground = TRUE;
}

CImageTileDlg::~CImageTileDlg() = default;

BOOL CImageTileDlg::EditTile(COPPPrintImageLayoutImageTile& tile, CWnd* parent)
{
    CImageTileDlg dialog(parent);
    dialog.m_tile = tile;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    tile = dialog.m_tile;
    return TRUE;
}

void CImageTileDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const auto units = [this](int x, int y, int w, int h) { return DialogUnits(*this, x, y, w, h); };
    m_modalityLabel.Create("Primary Modality:", child, units(5, 5, 150, 9), this, IDC_MODALITY_LABEL);
    m_modality.Create(child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(5, 15, 150, 150), this,
                      IDC_MODALITY);
    m_othersLabel.Create("Other Modalities (separated by semicolons):", child, units(165, 5, 230, 9), this,
                         IDC_OTHERS_LABEL);
    m_others.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(165, 15, 230, 13), this, IDC_OTHERS);
    m_instanceLabel.Create("Instance Number:", child, units(5, 35, 150, 9), this, IDC_INSTANCE_LABEL);
    m_instance.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(5, 45, 70, 13), this, IDC_INSTANCE);
    m_groupLabel.Create("Group Number:", child, units(165, 35, 150, 9), this, IDC_GROUP_LABEL);
    m_group.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(165, 45, 70, 13), this, IDC_GROUP);
    m_teethLabel.Create("Teeth shown in the image:", child, units(5, 65, 300, 9), this, IDC_TEETH_LABEL);
    m_chart.Create(nullptr, "", child, units(5, 75, 390, 165), this, IDC_CHART);
    m_options.Create("Tooth Control Options", child | WS_TABSTOP, units(5, 245, 150, 40), this, IDC_OPTIONS);
    m_ok.Create("OK", child | WS_TABSTOP, units(165, 245, 112, 40), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, units(283, 245, 112, 40), this, IDCANCEL);
    SizeClientInUnits(*this, 400, 290);
}

BOOL CImageTileDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetUpDesignerButton(m_ok, 146, "Accept the current settings.");
    SetUpDesignerButton(m_cancel, 147, "Discards the current settings.");
    m_options.SetBitmap(699, RGB(255, 0, 255));
    m_options.SetImageBoxColor(kDesignerGrey);
    m_options.SetImageBoxMinSize(40, 40);
    m_options.SetHelpText(OSPTranslate("Changes the characteristics of the tooth control."));
    for (COCTRLPColorStatic* label : {&m_modalityLabel, &m_othersLabel, &m_instanceLabel, &m_groupLabel, &m_teethLabel}) {
        TakeProgramBackground(label->background);
        label->SetColorAndWeight(kDesignerNavy, TRUE);
    }

    TakeProgramBackground(m_chart.background);
    m_chart.SetTeethDefinition(&m_definition);
    // The chart edits the working tile's own teeth record.
    m_chart.SetSelection(&m_tile.m_teeth, false);
    m_chart.clickSelects = TRUE;
    m_chart.owner = this;
    for (auto& notification : m_chart.notify)
        notification.message = 0;
    m_chart.notify[COCTRLPToothSelectionControl::kNotifySelectionChanged] = {kToothChartChanged, 1};
    MapMessage(kToothChartChanged, [this](WPARAM wParam, LPARAM) { return OnToothChartChanged(wParam); });

    m_modality.AddString(OSPTranslate("General"));
    m_modality.AddString(kSeparator);
    for (const char* modality : kModalities)
        m_modality.AddString(modality);
    // The primary modality by its exact text (the list's own search ignores
    // case); one the list does not offer shows "General".
    int primary = 0;
    const CString modality = m_tile.GetPrimaryModality();
    for (int i = 1; i < m_modality.GetCount() && primary == 0 && !modality.IsEmpty(); ++i) {
        CString text;
        m_modality.GetLBText(i, text);
        if (text == modality)
            primary = i;
    }
    m_modality.SetCurSel(primary);
    m_others.SetWindowText(m_tile.GetOtherModalitiesText());
    CString number;
    number.Format("%u", m_tile.m_instance);
    m_instance.SetWindowText(number);
    number.Format("%u", m_tile.m_group);
    m_group.SetWindowText(number);
    return TRUE;
}

LRESULT CImageTileDlg::OnToothChartChanged(WPARAM wParam)
{
    // The chart has written the teeth into the working tile's record.
    if (wParam == 1)
        m_chart.Invalidate(FALSE);
    return 0;
}

void CImageTileDlg::ShowToothChartOptions()
{
    CRect button;
    m_options.GetWindowRect(button);
    m_chart.ShowContextMenu(button.right, button.top, true, false, true, false);
    m_chart.Invalidate();
}

BOOL CImageTileDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_OPTIONS && HIWORD(wParam) == BN_CLICKED) {
        ShowToothChartOptions();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

void CImageTileDlg::OnOK()
{
    CString primary;
    m_modality.GetWindowText(primary);
    if (primary.CompareNoCase(OSPTranslate("General")) == 0)
        primary.Empty();
    CString others;
    m_others.GetWindowText(others);
    others.Trim();
    m_tile.SetModalities(primary, others);
    m_tile.m_instance = NumberOrOne(m_instance);
    m_tile.m_group = NumberOrOne(m_group);
    if (m_tile.HasModality("IO") && !OSPTeethSelectionHasTeeth(&m_tile.m_teeth)) {
        OSPMessageBoxWarning("Invalid Specification", "%s", "You must select one or more teeth for IO modality tiles.");
        return;
    }
    EndDialog(IDOK);
}

}  // namespace plotwright
