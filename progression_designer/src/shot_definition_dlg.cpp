/*
 * Edits a single shot: its action, its teeth, the sensor's orientation and an optional prompt for
 * a new sensor. m_shot and m_shotIndex have to be filled before the dialog opens, since
 * OnInitDialog takes the title, the list choices and the chart's selection from them. The chart
 * works directly on the teeth record in m_shot, while the three lists are written back only by
 * OnOK. Callers should therefore take m_shot over only when the dialog ends with IDOK, because a
 * cancelled dialog may already have changed it.
 */
#include "progression_designer/shot_definition_dlg.h"

#include "controls/designer_dialog_helpers.h"

#include "progression_designer/stagewright_globals.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

using qm::controls::DialogUnits;
using qm::controls::SetUpDesignerButton;
using qm::controls::SizeClientInUnits;
using qm::controls::TakeProgramBackground;

namespace {

// The position in this table is the value stored in the shot's action, so reordering it would
// change the meaning of saved shots. Its five entries are also the limit tested in OnInitDialog.
const char* const kActions[] = {
    "Capture an image for specific teeth",
    "Prompt the user for which teeth with be captured",
    "Continuously capture images with no prompts whatsoever (will use last selection)",
    "Continuously capture images prompting before each capture",
    "Prompt the user for multiple tooth selection",
};
// The position is the stored sensorOrientation, from 0 for none to 4 for right, with the same need
// for a fixed order and the same limit of five.
const char* const kOrientations[] = {
    "N/A",
    "Top of the sensor pointing up",
    "Top of the sensor pointing down",
    "Top of the sensor pointing left",
    "Top of the sensor pointing right",
};
const char* const kAdditional[] = {
    "None",
    "Prompt for a new sensor/imaging hardware (not required for all imaging hardware)",
};
// A bit within the shot's flags, not a list position. The flags also hold bit 1 for the
// highlighted shot, so this one is set and cleared without touching the others.
constexpr uint32_t kPromptForNewSensor = 2;

}  // namespace

CShotDefinitionDlg::CShotDefinitionDlg(CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_definition(theStagewrightTeethDefinition())
{
    SetTemplateCaption("Shot Definition");
    eraseBackground = TRUE;
}

CShotDefinitionDlg::~CShotDefinitionDlg() = default;

void CShotDefinitionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const auto units = [this](int x, int y, int w, int h) { return DialogUnits(*this, x, y, w, h); };
    m_title.Create("", child, units(5, 5, 550, 20), this, IDC_TITLE);
    m_actionLabel.Create("What action should be taken for this shot?", child, units(5, 35, 395, 8), this,
                         IDC_ACTION_LABEL);
    // None of the three lists has a sort style, so the entries stay in table order and the
    // selected position can be stored as it is. The height given to a drop-down list includes its
    // opened part.
    m_action.Create(child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(5, 45, 550, 175), this, IDC_ACTION);
    m_teethLabel.Create("Teeth that will be acquired in the captured image:", child, units(5, 70, 400, 8), this,
                        IDC_TEETH_LABEL);
    m_chart.Create(nullptr, "", child, units(5, 80, 545, 185), this, IDC_CHART);
    m_orientationLabel.Create("How will the sensor be positioned in the patient's mouth?", child,
                              units(5, 275, 400, 8), this, IDC_ORIENTATION_LABEL);
    m_orientation.Create(child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(5, 285, 550, 80), this,
                         IDC_ORIENTATION);
    m_additionalLabel.Create("Additional actions that should be taken:", child, units(5, 310, 400, 8), this,
                             IDC_ADDITIONAL_LABEL);
    m_additional.Create(child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(5, 320, 550, 80), this,
                        IDC_ADDITIONAL);
    m_options.Create("Tooth Control Options", child | WS_TABSTOP, units(5, 345, 205, 40), this, IDC_OPTIONS);
    m_ok.Create("OK", child | WS_TABSTOP, units(275, 345, 135, 40), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, units(415, 345, 135, 40), this, IDCANCEL);
    for (const char* text : kActions)
        m_action.AddString(text);
    for (const char* text : kOrientations)
        m_orientation.AddString(text);
    for (const char* text : kAdditional)
        m_additional.AddString(text);
    SizeClientInUnits(*this, 561, 391);
}

BOOL CShotDefinitionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    SetUpDesignerButton(m_ok, 146, "Accept the current settings.");
    SetUpDesignerButton(m_cancel, 147, "Discards the current settings.");
    SetUpDesignerButton(m_options, 24005, OSPTranslate("Changes the characteristics of the tooth control."));

    TakeProgramBackground(m_chart.background);
    m_chart.SetTeethDefinition(&m_definition);
    // The chart edits the shot's own teeth record while the dialog is open.
    m_chart.SetSelection(&m_shot.teethSelection, false);
    m_chart.showAdult = TRUE;
    // The chart and the shot's record get the same species, so the teeth picked are stored under
    // the species they were shown for, even if the record came with another one.
    m_chart.SetSpecies(theStagewrightSpecies());
    m_shot.teethSelection.species = theStagewrightSpecies();
    // Teeth are chosen by clicking in this dialog, unlike in the list dialog, which leaves this
    // setting alone.
    m_chart.clickSelects = TRUE;
    m_chart.owner = this;
    for (auto& notification : m_chart.notify)
        notification.message = 0;
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyButtonUp] = {kChartDragDone, 1};
    // The chart itself applies the finished drag to the record once it has
    // told of it.
    MapMessage(kChartDragDone, [](WPARAM wParam, LPARAM) -> LRESULT { return wParam == 1 ? 1 : 0; });

    CString title;
    // The index counts from 0 and the title from 1, so index 0 reads "Shot #1".
    title.Format(OSPTranslate("Shot #%lu").GetString(), static_cast<unsigned long>(m_shotIndex + 1));
    m_title.SetTextNow(title);
    m_titleFont.CreateFont(-16, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");  // 12 points
    m_title.CopyFont(&m_titleFont);
    m_title.SetColorAndWeight(RGB(255, 255, 255), TRUE);
    m_title.SetCenter(TRUE);
    m_title.SetVerticalCenter(TRUE);
    m_title.background.SetColor(kStagewrightNavy);
    m_title.background.SetSolid();
    for (COCTRLPColorStatic* label : {&m_actionLabel, &m_teethLabel, &m_orientationLabel, &m_additionalLabel})
        TakeProgramBackground(label->background);

    // A stored value without a choice (capture type 5 from a file) shows none.
    m_action.SetCurSel(m_shot.action < 5 ? static_cast<int>(m_shot.action) : -1);
    // An orientation of 7, for example, selects nothing, and OnOK then leaves the 7 in place.
    m_orientation.SetCurSel(m_shot.sensorOrientation < 5 ? static_cast<int>(m_shot.sensorOrientation) : -1);
    m_additional.SetCurSel((m_shot.flags & kPromptForNewSensor) ? 1 : 0);
    // Must follow the choice of the action above, which it reads from the list.
    EnableTeethControls();
    return TRUE;
}

// Only action 0, specific teeth, uses the chart and the orientation. A list without a selection
// returns -1 and disables them as well. Disabled controls keep their contents, so switching back
// to action 0 brings the earlier choices back.
void CShotDefinitionDlg::EnableTeethControls()
{
    const BOOL forTeeth = m_action.GetCurSel() == 0;
    m_teethLabel.EnableWindow(forTeeth);
    m_chart.EnableWindow(forTeeth);
    m_orientationLabel.EnableWindow(forTeeth);
    m_orientation.EnableWindow(forTeeth);
}

BOOL CShotDefinitionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_ACTION && HIWORD(wParam) == CBN_SELCHANGE) {
        EnableTeethControls();
        return TRUE;
    }
    // Opens the chart's options menu at the upper right corner of the button and repaints the
    // chart with whatever was chosen.
    if (id == IDC_OPTIONS && HIWORD(wParam) == BN_CLICKED) {
        CRect button;
        m_options.GetWindowRect(button);
        m_chart.ShowContextMenu(button.right, button.top, true, false, true, false);
        m_chart.Invalidate();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

// Stores the lists first and checks afterwards. A refused shot leaves the dialog open with m_shot
// already updated, and the user can correct it or cancel.
void CShotDefinitionDlg::OnOK()
{
    // A list without a selection keeps the stored value.
    if (m_action.GetCurSel() >= 0)
        m_shot.action = static_cast<uint32_t>(m_action.GetCurSel());
    if (m_orientation.GetCurSel() >= 0)
        m_shot.sensorOrientation = static_cast<uint32_t>(m_orientation.GetCurSel());
    // Cleared first and set again only if chosen, which leaves the other bits alone. Flags of 3
    // become 1 with "None" and stay 3 with the sensor prompt.
    m_shot.flags &= ~kPromptForNewSensor;
    if (m_additional.GetCurSel() == 1)
        m_shot.flags |= kPromptForNewSensor;
    // The other actions pass without teeth, since they do not take them from this chart. One tooth
    // of either dentition is enough.
    if (m_shot.action == 0 && m_shot.teethSelection.adultTeeth == 0 && m_shot.teethSelection.deciduousTeeth == 0) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Specification"), "%s",
                             OSPTranslate("If you select to capture images for specific teeth, you must select at "
                                          "least one adult or deciduous tooth.")
                                 .GetString());
        return;
    }
    EndDialog(IDOK);
}
