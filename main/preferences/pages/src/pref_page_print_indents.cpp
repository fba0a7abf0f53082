/*
 * Edits three print indents, given in inches, each with a label, an edit box and a pair of arrows.
 * Entry i of kPrintIndentsRows describes the controls in m_indents[i] and names the configuration
 * field behind them, so creating, filling, stepping and saving all share one index. The edit boxes
 * hold the working values as text: OnNotify rewrites that text on an arrow press, and SaveOptions
 * turns it into numbers for the configuration.
 */
#include "preferences/pages/pref_page_print_indents.h"

#include <algorithm>
#include <cstdlib>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Ids, label and target field of one indent. The spin id is also how OnNotify finds which edit box
// an arrow press belongs to.
struct IndentRow {
    UINT labelId;
    const char* label;
    UINT editId;
    UINT spinId;
    double CProgramConfigurationFields::*member;
};

// The loops below run over exactly three rows, so adding an indent means changing their limits and
// the m_indents array as well.
constexpr IndentRow kPrintIndentsRows[] = {
    {CPrefPagePrint_Indents::IDC_LEFT_RIGHT_LABEL, "Left/Right indent:", CPrefPagePrint_Indents::IDC_LEFT_RIGHT,
     CPrefPagePrint_Indents::IDC_LEFT_RIGHT_SPIN, &CProgramConfigurationFields::m_printIndent1},
    {CPrefPagePrint_Indents::IDC_TOP_LABEL, "Top indent:", CPrefPagePrint_Indents::IDC_TOP,
     CPrefPagePrint_Indents::IDC_TOP_SPIN, &CProgramConfigurationFields::m_printIndent2},
    {CPrefPagePrint_Indents::IDC_BOTTOM_LABEL, "Bottom indent:", CPrefPagePrint_Indents::IDC_BOTTOM,
     CPrefPagePrint_Indents::IDC_BOTTOM_SPIN, &CProgramConfigurationFields::m_printIndent3},
};

constexpr double kStep = 0.25;
// The arrows stay in the middle of their range, so that both keep stepping.
constexpr int kPrintIndentsArrowMiddle = 1;

// Text that does not start with a number, or an empty box, reads as 0. Parsing stops at the first
// character that does not fit, so "0.5 in" reads as 0.5.
double ReadNumber(const CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    return std::atof(text);
}

CString PrintIndentsShown(double value)
{
    CString text;
    text.Format("%0.2lf", value);
    return text;
}

}  // namespace

CPrefPagePrint_Indents::CPrefPagePrint_Indents() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePrint_Indents";
}

CPrefPagePrint_Indents::~CPrefPagePrint_Indents() = default;

void CPrefPagePrint_Indents::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 58);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (int i = 0; i < 3; ++i) {
        // Rows are 18 units apart, which puts the edit boxes at 4, 22 and 40; the labels sit 2
        // units lower to line up with the text in the boxes.
        const int top = 4 + i * 18;
        m_indents[i].label.Create(kPrintIndentsRows[i].label, WS_CHILD | WS_VISIBLE, units(7, top + 2, 100, 10), this,
                                  kPrintIndentsRows[i].labelId);
        m_indents[i].edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                                 units(110, top, 60, 13), this, kPrintIndentsRows[i].editId);
        m_indents[i].arrows.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, units(171, top, 11, 13), this,
                                   kPrintIndentsRows[i].spinId);
    }
}

BOOL CPrefPagePrint_Indents::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    const CProgramConfigurationFields& store = theConfiguration;
    for (int i = 0; i < 3; ++i) {
        StyleNormalStatic(&m_indents[i].label, FALSE, TRUE);
        m_indents[i].arrows.SetRange32(0, 2);
        m_indents[i].arrows.SetPos(kPrintIndentsArrowMiddle);
        m_indents[i].edit.SetWindowText(PrintIndentsShown(store.*(kPrintIndentsRows[i].member)));
    }
    return TRUE;
}

BOOL CPrefPagePrint_Indents::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The header and code tests are in the loop condition, so other notifications skip the loop
    // and go to the base class, as does a spin id that matches no row.
    for (int i = 0; header && header->code == UDN_DELTAPOS && i < 3; ++i) {
        if (header->idFrom != kPrintIndentsRows[i].spinId)
            continue;
        const int delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
        const double stepped = ReadNumber(m_indents[i].edit) + (delta >= 0 ? kStep : -kStep);
        // The step is added to the typed number without snapping to quarters: 0.30 goes up to
        // 0.55. Stepping down stops at zero, so 0.10 becomes 0.00 and not -0.15. There is no upper
        // limit.
        m_indents[i].edit.SetWindowText(PrintIndentsShown(std::max(stepped, 0.0)));
        m_indents[i].arrows.SetPos(kPrintIndentsArrowMiddle);
        // The arrows' own position is set above; the step itself is refused.
        if (result)
            *result = 1;
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnNotify(wParam, lParam, result);
}

BOOL CPrefPagePrint_Indents::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // Read before the change begins, in table order, so values[i] goes to the field named by row
    // i.
    double values[3];
    for (int i = 0; i < 3; ++i)
        values[i] = ReadNumber(m_indents[i].edit);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        for (int i = 0; i < 3; ++i)
            fields.*(kPrintIndentsRows[i].member) = values[i];
    });
    return TRUE;
}

void CPrefPagePrint_Indents::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Printing Indents (Inches)"), "");
}
