/*
 * Builds and runs an options page for printing a single image: how large to print it, the least
 * share of the page it takes, and whether cephalometric printouts are right-justified.
 * CreateControls has to make the controls before OnInitDialog fills them from theConfiguration.
 * From then on the controls themselves hold the edits, and OnNotify steps the percentage when an
 * arrow is pressed. Nothing reaches the configuration until SaveOptions reads the controls back
 * and writes the three fields in one Change call.
 */
#include "preferences/pages/pref_page_print_ex.h"

#include <cstdlib>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Bounds in percent, applied when an arrow is pressed and again on saving; typing in the box is
// not limited.
constexpr long kLeastCoverage = 25;
constexpr long kMostCoverage = 90;
constexpr long kCoverageStep = 10;
constexpr int kArrowMiddle = 1;

CString Shown(unsigned long coverage)
{
    CString text;
    text.Format("%lu", coverage);
    return text;
}

}  // namespace

CPrefPagePrintEx::CPrefPagePrintEx() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePrintEx";
}

CPrefPagePrintEx::~CPrefPagePrintEx() = default;

void CPrefPagePrintEx::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 76);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_sizeLabel.Create("Image Print Size:", WS_CHILD | WS_VISIBLE, units(7, 6, 150, 10), this, IDC_SIZE_LABEL);
    m_size.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(160, 4, 120, 60), this,
                  IDC_SIZE);
    m_coverageLabel.Create("Minimum Image Page Coverage Percentage:", WS_CHILD | WS_VISIBLE, units(7, 24, 150, 10),
                           this, IDC_COVERAGE_LABEL);
    m_coverage.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(160, 22, 40, 13), this,
                      IDC_COVERAGE);
    // No buddy style is set, so the arrows do not write into the edit box by themselves; OnNotify
    // changes the number.
    m_coverageArrows.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, units(201, 22, 11, 13), this, IDC_COVERAGE_SPIN);
    m_coverageNote.Create("Specifies the minum amount of page space that should be reserved for the image when it is "
                          "printed",
                          WS_CHILD | WS_VISIBLE, units(216, 20, 107, 30), this, IDC_COVERAGE_NOTE);
    m_rightJustify.Create("Right justify cephlametric printouts", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                          units(7, 56, 316, 12), this, IDC_RIGHT_JUSTIFY);
}

BOOL CPrefPagePrintEx::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleNormalStatic(&m_sizeLabel, FALSE, TRUE);
    StyleNormalStatic(&m_coverageLabel, FALSE, TRUE);
    StyleNormalStatic(&m_coverageNote, FALSE, FALSE);
    StyleCheckBox(&m_rightJustify);
    MarkRequiredCheckBox(&m_rightJustify);
    // The order matters: row 0 stands for a zero m_printExtendedOption and row 1 for a nonzero
    // one, here and in SaveOptions.
    m_size.AddString(OSPTranslate("As large as possible"));
    m_size.AddString(OSPTranslate("Real size"));
    const CProgramConfigurationFields& store = theConfiguration;
    m_size.SetCurSel(store.m_printExtendedOption ? 1 : 0);
    // Three positions with the arrows parked on the middle one leave room to move either way, so
    // both arrows keep reporting presses.
    m_coverageArrows.SetRange32(0, 2);
    m_coverageArrows.SetPos(kArrowMiddle);
    m_coverage.SetWindowText(Shown(static_cast<uint32_t>(store.m_printExtendedValue)));
    m_rightJustify.SetCheck(store.m_rightJustifyCephalometric ? 1 : 0);
    return TRUE;
}

BOOL CPrefPagePrintEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_COVERAGE_SPIN && header->code == UDN_DELTAPOS) {
        CString text;
        m_coverage.GetWindowText(text);
        const int delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
        long coverage = static_cast<long>(std::atof(text)) + (delta >= 0 ? kCoverageStep : -kCoverageStep);
        // The division drops the stepped number to a multiple of ten: 25 goes up to 35 and shows
        // 30, while 30 goes down to 20 and the clamp below lifts it to 25. An empty box counts as
        // 0, so either arrow then gives 25.
        coverage = coverage / kCoverageStep * kCoverageStep;
        coverage = coverage < kLeastCoverage ? kLeastCoverage : coverage > kMostCoverage ? kMostCoverage : coverage;
        m_coverage.SetWindowText(Shown(static_cast<unsigned long>(coverage)));
        m_coverageArrows.SetPos(kArrowMiddle);
        // A nonzero result refuses the control's own move, which would otherwise take it off the
        // middle position.
        if (result)
            *result = 1;
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnNotify(wParam, lParam, result);
}

BOOL CPrefPagePrintEx::SaveOptions()
{
    // Without a window there are no controls to read, so the stored values stay as they are and
    // the save counts as done.
    if (!GetSafeHwnd())
        return TRUE;
    CString text;
    m_coverage.GetWindowText(text);
    // A negative entry is a very large unsigned number, and so becomes the most.
    uint32_t coverage = static_cast<uint32_t>(static_cast<int64_t>(std::atof(text)));
    // A typed 10 is saved as 25 and 45.7 as 45. The arrows' rounding to tens is not applied here,
    // so 47 stays 47.
    coverage = coverage < kLeastCoverage ? kLeastCoverage : coverage > kMostCoverage ? kMostCoverage : coverage;
    const int32_t realSize = m_size.GetCurSel() == 1 ? 1 : 0;
    const int32_t rightJustify = m_rightJustify.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_printExtendedValue = static_cast<int32_t>(coverage);
        fields.m_printExtendedOption = realSize;
        fields.m_rightJustifyCephalometric = rightJustify;
    });
    return TRUE;
}

void CPrefPagePrintEx::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Single Image Printing Options"), "");
}
