/*
 * Runs the modal properties dialog for a four point bisection label. RunFourPointProperties copies
 * the label's records into the dialog's values, the page and the dialog edit that copy, and an
 * accepted copy is written back to the label field by field. Page and dialog share the values: the
 * page's handlers store each change there and then ask the dialog to repaint, and the sample
 * painter reads them again on every paint. The page fills its controls before it sets m_live,
 * because edit notifications are ignored until then.
 */
#include "annotations/four_point_properties.h"

#include "annotations/label_properties.h"
#include "annotations/label_scheme_choice.h"
#include "label_property_menus.h"
#include "annotations/legacy_menu.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A dummy rectangle for creating controls; the layout grid gives them their real places
// afterwards.
const CRect kFourPointPropertiesAny(0, 0, 10, 10);
constexpr DWORD kFourPointPropertiesChild = WS_CHILD | WS_VISIBLE;
constexpr const char* kFourPointPropertiesCaption = "Four Point Bisection Properties";
// The watermark message of this page names the measurement dialog.
constexpr const char* kFourPointPropertiesSchemeMessageCaption = "Measurement Properties";

}  // namespace

// The dialog owns this page as a member and passes itself in while it is still being constructed.
// The constructor may therefore store the reference but must not read the dialog's values yet.
CLabelFourPointPage::CLabelFourPointPage(CLabelFourPointDlg& owner)
    : CLabelPropertyPage(641, "General Properties"), m_owner(owner)
{
}

void CLabelFourPointPage::CreateControls()
{
    const DWORD edit = kFourPointPropertiesChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // UDS_SETBUDDYINT makes a spin write its position into its buddy edit, which raises EN_CHANGE,
    // so arrow clicks reach OnCommand the same way as typing. UDS_NOTHOUSANDS keeps group
    // separators out of text that is parsed back into a number.
    const DWORD spin = kFourPointPropertiesChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT;
    m_schemeLabel.Create("Color Scheme:", kFourPointPropertiesChild, kFourPointPropertiesAny, this, 1392);
    m_scheme.Create(kFourPointPropertiesChild | WS_TABSTOP | CBS_DROPDOWNLIST, kFourPointPropertiesAny, this, kScheme);
    m_penSizeButton.Create("Pen Size:", kFourPointPropertiesChild | WS_TABSTOP, kFourPointPropertiesAny, this, kPenSizeButton);
    m_penSize.Create(edit | ES_NUMBER, kFourPointPropertiesAny, this, kPenSize);
    m_penSizeSpin.Create(spin, kFourPointPropertiesAny, this, kPenSizeSpin);
    m_dotSizeButton.Create("Dot Size:", kFourPointPropertiesChild | WS_TABSTOP, kFourPointPropertiesAny, this, kDotSizeButton);
    m_dotSize.Create(edit | ES_NUMBER, kFourPointPropertiesAny, this, kDotSize);
    m_dotSizeSpin.Create(spin, kFourPointPropertiesAny, this, kDotSizeSpin);
    m_levelButton.Create("Watermark Level:", kFourPointPropertiesChild | WS_TABSTOP, kFourPointPropertiesAny, this, kLevelButton);
    // Unlike the two size fields this edit has no ES_NUMBER, because the level is read as a signed
    // number and a minus sign must be typable.
    m_level.Create(edit, kFourPointPropertiesAny, this, kLevel);
    m_levelSpin.Create(spin, kFourPointPropertiesAny, this, kLevelSpin);
    m_penColorButton.Create("Pen Color:", kFourPointPropertiesChild | WS_TABSTOP, kFourPointPropertiesAny, this, kPenColorButton);
    m_penSwatch.Create("", kFourPointPropertiesChild, kFourPointPropertiesAny, this, kPenSwatch);
    m_perpendicularColorButton.Create("Perpendicular Color", kFourPointPropertiesChild | WS_TABSTOP, kFourPointPropertiesAny, this,
                                      kPerpendicularColorButton);
    m_perpendicularSwatch.Create("", kFourPointPropertiesChild, kFourPointPropertiesAny, this, kPerpendicularSwatch);
    m_showPerpendicular.Create("Show perpendicular line", kFourPointPropertiesChild | WS_TABSTOP | BS_AUTOCHECKBOX, kFourPointPropertiesAny, this,
                               kShowPerpendicular);
    CDialogLayout layout(this);
    // The last control of each grid row advances the counter, so a new row can be inserted without
    // renumbering the ones below it.
    int row = 0;
    layout.Add(&m_schemeLabel, row, 0);
    layout.Add(&m_scheme, row++, 1, 1, 2);
    layout.Add(&m_penSizeButton, row, 0);
    layout.Add(&m_penSize, row, 1);
    layout.Add(&m_penSizeSpin, row++, 2);
    layout.Add(&m_dotSizeButton, row, 0);
    layout.Add(&m_dotSize, row, 1);
    layout.Add(&m_dotSizeSpin, row++, 2);
    layout.Add(&m_levelButton, row, 0);
    layout.Add(&m_level, row, 1);
    layout.Add(&m_levelSpin, row++, 2);
    layout.Add(&m_penColorButton, row, 0);
    layout.Add(&m_penSwatch, row++, 1, 1, 2);
    layout.Add(&m_perpendicularColorButton, row, 0);
    layout.Add(&m_perpendicularSwatch, row++, 1, 1, 2);
    layout.Add(&m_showPerpendicular, row++, 0, 1, 3);
    // The counter has reached 7 here, one past the last used row, so an empty row takes the spare
    // height and the controls stay together at the top.
    layout.SetRowStretch(row, 1);
    for (CWnd* button : {static_cast<CWnd*>(&m_penSizeButton), static_cast<CWnd*>(&m_dotSizeButton),
                         static_cast<CWnd*>(&m_levelButton), static_cast<CWnd*>(&m_penColorButton),
                         static_cast<CWnd*>(&m_perpendicularColorButton)})
        button->SetMinimumTrackSize(170, 24);
    m_penSwatch.SetMinimumTrackSize(40, 18);
    m_perpendicularSwatch.SetMinimumTrackSize(40, 18);
    // The swatch painters look up scheme and colour at paint time, so a handler that changes
    // either has nothing to pass on and just invalidates the swatch.
    m_penSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelColourSwatch(dc, client, m_owner.values.common.colorScheme == kLabelSchemeColor, m_owner.values.common.color);
    };
    m_perpendicularSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelColourSwatch(dc, client, m_owner.values.common.colorScheme == kLabelSchemeColor, m_owner.values.type.perpendicularColor);
    };
}

BOOL CLabelFourPointPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    const FourPointValues& v = m_owner.values;
    FillLabelSchemeBox(m_scheme);
    SetUpLabelPenSizeSpin(m_penSizeSpin, m_penSize);
    SetUpLabelPenSizeSpin(m_dotSizeSpin, m_dotSize);
    SetUpLabelLevelSpin(m_levelSpin, m_level);
    m_penSize.SetWindowText(LabelNumberText(static_cast<long>(v.common.penSize)));
    m_dotSize.SetWindowText(LabelNumberText(static_cast<long>(v.type.dotSize)));
    m_level.SetWindowText(LabelNumberText(v.common.watermarkLevel));
    m_scheme.SetCurSel(SchemeComboRow(v.common.colorScheme));
    m_showPerpendicular.SetCheck(v.type.showPerpendicular != 0 ? BST_CHECKED : BST_UNCHECKED);
    // SetCurSel sends no CBN_SELCHANGE, so the enabling of the level controls has to be brought in
    // line with the selected row by a direct call.
    SchemeChanged();
    // Filling the edits above raised EN_CHANGE, which OnCommand swallowed without storing
    // anything. From here on, edits are written to the values.
    m_live = true;
    return TRUE;
}

// Takes over the selected scheme and refreshes what depends on it. It serves both the first fill
// of the page and later selections by the user.
void CLabelFourPointPage::SchemeChanged()
{
    FourPointValues& v = m_owner.values;
    // The row returned by the helper, not a fresh reading of the combo box, decides the stored
    // scheme and the enabling below.
    const int selection = TakeLabelSchemeRow(m_scheme, v.watermarksAllowed, kFourPointPropertiesSchemeMessageCaption);
    v.common.colorScheme = SchemeOfComboRow(selection);
    const BOOL watermark = selection == kComboWatermark;
    // Only the controls are switched; the stored watermark level stays as it is, so it is still
    // there when the user returns to the watermark scheme.
    m_levelButton.EnableWindow(watermark);
    m_level.EnableWindow(watermark);
    m_levelSpin.EnableWindow(watermark);
    // Both swatches are painted according to whether the color scheme is active, so they are stale
    // after a scheme change even though no colour changed.
    m_penSwatch.Invalidate(FALSE);
    m_perpendicularSwatch.Invalidate(FALSE);
    m_owner.RepaintSample();
}

BOOL CLabelFourPointPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    FourPointValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kScheme && code == CBN_SELCHANGE) {
        SchemeChanged();
        return TRUE;
    }
    if (code == EN_CHANGE && (id == kPenSize || id == kDotSize || id == kLevel)) {
        // Before the page is live the notification still counts as handled, but the values keep
        // what the label supplied.
        if (m_live) {
            if (id == kPenSize)
                v.common.penSize = LabelEditUnsigned(m_penSize);
            else if (id == kDotSize)
                v.type.dotSize = LabelEditUnsigned(m_dotSize);
            else
                v.common.watermarkLevel =
                    LabelEditSigned(m_level);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CPropertyPage::OnCommand(wParam, lParam);
    if (id == kPenSizeButton || id == kDotSizeButton) {
        COCTRLPDropDownButton& button = id == kPenSizeButton ? m_penSizeButton : m_dotSizeButton;
        // A choice from the menu is only written into the edit. The resulting EN_CHANGE stores it
        // and repaints: choosing 5 for the pen sets the text to 5, and the branch above then puts
        // 5 into penSize. An empty result changes nothing.
        if (const auto chosen = ChooseLabelPenSize(button, this))
            (id == kPenSizeButton ? m_penSize : m_dotSize).SetWindowText(LabelNumberText(*chosen));
        return TRUE;
    }
    if (id == kLevelButton) {
        if (const auto chosen = ChooseLabelWatermarkLevel(m_levelButton, this))
            m_level.SetWindowText(LabelNumberText(*chosen));
        return TRUE;
    }
    if (id == kPenColorButton || id == kPerpendicularColorButton) {
        const bool pen = id == kPenColorButton;
        COCTRLPDropDownButton& button = pen ? m_penColorButton : m_perpendicularColorButton;
        // Colours have no edit field whose notification could do the work, so this branch stores
        // the choice, invalidates the matching swatch and repaints the sample itself.
        if (const auto chosen = ChooseLabelColour(button, pen ? v.common.color : v.type.perpendicularColor, this)) {
            (pen ? v.common.color : v.type.perpendicularColor) = *chosen;
            (pen ? m_penSwatch : m_perpendicularSwatch).Invalidate(FALSE);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (id == kShowPerpendicular) {
        // An auto checkbox has already toggled when BN_CLICKED arrives, so GetCheck returns the
        // new state.
        v.type.showPerpendicular = m_showPerpendicular.GetCheck() == BST_CHECKED ? 1 : 0;
        m_owner.RepaintSample();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

CLabelFourPointDlg::CLabelFourPointDlg(CWnd* parent) : CDialog(642, parent), m_page(*this)
{
    SetTemplateCaption(kFourPointPropertiesCaption);
}

void CLabelFourPointDlg::CreateControls()
{
    // Created without WS_VISIBLE and left out of the layout; it serves as the place argument when
    // OnInitDialog creates the property sheet.
    m_sheetPlace.Create("", WS_CHILD, CRect(0, 0, 420, 300), this, kSheetPlace);
    m_freeze.Create("Freeze Label", kFourPointPropertiesChild | WS_TABSTOP | BS_AUTOCHECKBOX, kFourPointPropertiesAny, this, kFreeze);
    m_sampleTitle.Create("Four Point Bisection Sample View", kFourPointPropertiesChild | SS_CENTER, kFourPointPropertiesAny, this, kSampleTitle);
    m_sample.Create("", kFourPointPropertiesChild, kFourPointPropertiesAny, this, kSample);
    m_ok.Create("OK", kFourPointPropertiesChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kFourPointPropertiesAny, this, IDOK);
    m_cancel.Create("Cancel", kFourPointPropertiesChild | WS_TABSTOP, kFourPointPropertiesAny, this, IDCANCEL);
    // Kept as a member, unlike the page's local layout, because OnInitDialog adds the sheet to the
    // same grid later, once the sheet has been created.
    m_layout = std::make_unique<CDialogLayout>(this);
    CDialogLayout& layout = *m_layout;
    layout.Add(&m_sampleTitle, 0, 1);
    layout.Add(&m_sample, 1, 1);
    layout.Add(&m_freeze, 2, 1);
    layout.AddButtonRow(3, {&m_ok, &m_cancel});
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(1, 1);
    m_sample.SetMinimumTrackSize(240, 220);
    m_sample.paint = [this](CDC& dc, const CRect& client) { PaintSample(dc, client); };
}

BOOL CLabelFourPointDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(kFourPointPropertiesCaption));
    m_sampleTitle.SetWindowText(OSPTranslate("Four Point Bisection Sample View"));
    // Only the low byte of freeze counts, so 0x100 shows as unchecked. RunFourPointProperties
    // applies the same mask when it writes the value back.
    m_freeze.SetCheck((values.common.freeze & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
    m_sheet.AddPage(&m_page);
    // Without its sheet the dialog has nothing to edit, so it ends as cancelled and the caller
    // leaves the label's records alone.
    if (!m_sheet.Create(&m_sheetPlace, WS_CHILD | WS_VISIBLE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sheet.TranslateTabs();
    m_sheet.SetActivePage(0);
    m_sheet.SetMinimumTrackSize(420, 300);
    // The sheet fills column 0 across three rows, next to the sample title, the sample and the
    // freeze box in column 1.
    m_layout->Add(&m_sheet, 0, 0, 3, 1);
    RepaintSample();
    return TRUE;
}

void CLabelFourPointDlg::OnOK()
{
    // Freeze does not affect the sample, so it is collected here at the end. The page's settings
    // are already in the values by now.
    values.common.freeze = m_freeze.GetCheck() == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}

void CLabelFourPointDlg::RepaintSample()
{
    // The page may ask for a repaint whether or not the sample window exists; without a window
    // there is nothing to invalidate.
    if (m_sample.GetSafeHwnd() != nullptr)
        m_sample.Invalidate(FALSE);
}

void CLabelFourPointDlg::PaintSample(CDC& dc, const CRect& client)
{
    PaintBuffered(dc, client, [this](CDC& memory, const CRect& area) {
        DrawSampleBackground(memory, area);
        const int w = area.Width();
        const int h = area.Height();
        LabelCommonRecord& common = m_sampleLabel.Common();
        // The sample label is reloaded from the values on every paint, so handlers never have to
        // update it themselves, and the label being edited is not used for drawing.
        common.colorScheme = values.common.colorScheme;
        common.watermarkLevel = values.common.watermarkLevel;
        common.penSize = values.common.penSize;
        common.color = values.common.color;
        // As specified, the sample hands these three to the kind's defaults
        // as it shows them, so they stay there even when the dialog is cancelled.
        m_sampleLabel.SetShowPerpendicular(values.type.showPerpendicular != 0);
        m_sampleLabel.SetDotSize(values.type.dotSize);
        m_sampleLabel.SetPerpendicularColor(values.type.perpendicularColor);
        // The corners lie at one and three quarters of the area, clockwise from the top left. An
        // area of 240 by 200 gives (60,50), (180,50), (180,150) and (60,150).
        m_sampleLabel.SetPoints(CPoint(w / 4, h / 4), CPoint(3 * w / 4, h / 4), CPoint(3 * w / 4, 3 * h / 4),
                                CPoint(w / 4, 3 * h / 4));
        m_sampleLabel.Draw(&memory, 0, 0, 1.0);
    });
}

// Returns FALSE on cancel, with the label's own records unchanged, and TRUE once the edited values
// have been stored in the label.
BOOL RunFourPointProperties(CLabelFourPointBisection& label, const COIPImage* image)
{
    CLabelFourPointDlg dialog;
    dialog.values.common = label.Common();
    dialog.values.type = label.Type();
    dialog.values.watermarksAllowed = LabelImageAllowsWatermarks(image);
    if (dialog.DoModal() == IDCANCEL)
        return FALSE;
    const FourPointValues& v = dialog.values;
    // Just the fields this dialog can edit are copied back; the rest of the common record keeps
    // what the label holds.
    LabelCommonRecord& common = label.Common();
    common.colorScheme = v.common.colorScheme;
    common.watermarkLevel = v.common.watermarkLevel;
    common.penSize = v.common.penSize;
    common.color = v.common.color;
    common.freeze = v.common.freeze & 0xFF;
    label.Type().showPerpendicular = v.type.showPerpendicular;
    label.Type().dotSize = v.type.dotSize;
    label.Type().perpendicularColor = v.type.perpendicularColor;
    // Has to follow the assignments above, so that it works from the label's new settings and not
    // from the old ones.
    label.CopyToDefaults();
    return TRUE;
}
