/*
 * Edits a measurement label in a dialog with five property pages, a live sample and a freeze box.
 * RunMeasurementProperties copies the label into the dialog's MeasurementValues, and the pages
 * read and write that one shared copy through m_owner. A change on a page is stored at once and
 * then followed by RepaintSample, which redraws the sample and refills the list on page 5; a
 * change of colour scheme also updates the swatches. The copy goes back to the label after the
 * dialog ends with something other than IDCANCEL. Page windows may not exist yet when the dialog
 * calls them, so their refresh methods test for a window first.
 */
#include "annotations/measurement_properties.h"

#include <algorithm>
#include <cstring>

#include "annotations/label_properties.h"
#include "annotations/label_scheme_choice.h"
#include "annotations/legacy_menu.h"
#include "label_property_menus.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

const CRect kMeasurementPropertiesAny(0, 0, 10, 10);
constexpr DWORD kMeasurementPropertiesChild = WS_CHILD | WS_VISIBLE;
constexpr COLORREF kGreyText = 0x808080u;
constexpr const char* kMeasurementPropertiesCaption = "Measurement Properties";
constexpr UINT kMeasurementPropertiesFontPicture = 13026;
// Position values of the position combo's items, in list order.
constexpr uint32_t kPositionOfItem[4] = {kMeasurePositionBeginning, kMeasurePositionCenterLine,
                                         kMeasurePositionCenterOfObject, kMeasurePositionEnd};

// Colours can be chosen freely in this scheme alone; the pages use the answer to enable colour
// buttons and to tell the swatch painters how to draw.
bool MeasurementPropertiesIsColor(const MeasurementValues& v)
{
    return v.common.colorScheme == kLabelSchemeColor;
}

}  // namespace

// ---- page 1 -------------------------------------------------------------

CLabelMeasurementPage1::CLabelMeasurementPage1(CLabelMeasurementDlg& owner)
    : CLabelPropertyPage(384, "General Properties"), m_owner(owner)
{
}

void CLabelMeasurementPage1::CreateControls()
{
    m_schemeLabel.Create("Color Scheme:", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, 1392);
    m_scheme.Create(kMeasurementPropertiesChild | WS_TABSTOP | CBS_DROPDOWNLIST, kMeasurementPropertiesAny, this, kScheme);
    m_levelButton.Create("Watermark Level:", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, kLevelButton);
    m_level.Create(kMeasurementPropertiesChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kMeasurementPropertiesAny, this, kLevel);
    // The spin control writes its number into its buddy edit (UDS_SETBUDDYINT), so arrow clicks
    // reach OnCommand as EN_CHANGE from the edit, just like typing.
    m_levelSpin.Create(kMeasurementPropertiesChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT, kMeasurementPropertiesAny, this,
                       kLevelSpin);
    m_unitLabel.Create("Display In:", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, 1395);
    m_unit.Create(kMeasurementPropertiesChild | WS_TABSTOP | CBS_DROPDOWNLIST, kMeasurementPropertiesAny, this, kUnit);
    m_calibrationLabel.Create("Calibration:", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, 1427);
    m_xLabel.Create("HorzRes DPI:", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, 1428);
    m_yLabel.Create("VertRes DPI:", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, 1429);
    m_calibration.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kCalibration);
    m_x.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kXResolution);
    m_y.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kYResolution);
    m_warning.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kWarning);
    CDialogLayout layout(this);
    // A label leaves row as it is and the last control of the line advances it, so each label and
    // its value share a row. Columns 1 and 2 are merged where no spin control is needed.
    int row = 0;
    layout.Add(&m_schemeLabel, row, 0);
    layout.Add(&m_scheme, row++, 1, 1, 2);
    layout.Add(&m_levelButton, row, 0);
    layout.Add(&m_level, row, 1);
    layout.Add(&m_levelSpin, row++, 2);
    layout.Add(&m_unitLabel, row, 0);
    layout.Add(&m_unit, row++, 1, 1, 2);
    layout.Add(&m_calibrationLabel, row, 0);
    layout.Add(&m_calibration, row++, 1, 1, 2);
    layout.Add(&m_xLabel, row, 0);
    layout.Add(&m_x, row++, 1, 1, 2);
    layout.Add(&m_yLabel, row, 0);
    layout.Add(&m_y, row++, 1, 1, 2);
    layout.Add(&m_warning, row++, 0, 1, 3);
    layout.SetRowStretch(row, 1);
    m_levelButton.SetMinimumTrackSize(150, 24);
    m_warning.SetMinimumTrackSize(300, 20);
    for (COCTRLPColorStatic* s : {&m_calibrationLabel, &m_xLabel, &m_yLabel, &m_calibration, &m_x, &m_y})
        s->SetMinimumTrackSize(110, 18);
}

// Loads the controls from the shared values. The order matters at the end: setting the level text
// raises EN_CHANGE, which OnCommand does not store until m_live is set.
BOOL CLabelMeasurementPage1::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    MeasurementValues& v = m_owner.values;
    FillLabelSchemeBox(m_scheme);
    m_unit.ResetContent();
    // The list index is stored directly as the unit, so the order of these names must match the
    // unit values.
    for (const char* item : {"Inches", "Millimeters", "Centimeters"})
        m_unit.AddString(item);
    OSPTranslateComboBox(&m_unit);
    SetUpLabelLevelSpin(m_levelSpin, m_level);
    m_level.SetWindowText(LabelNumberText(v.common.watermarkLevel));
    m_scheme.SetCurSel(SchemeComboRow(v.common.colorScheme));
    // A unit above 2 shows as the last item, so 7 selects "Centimeters". This affects the display
    // and leaves the stored unit alone.
    m_unit.SetCurSel(static_cast<int>(std::min<uint32_t>(v.type.unit, 2)));
    CString text;
    text.Format("%lf", v.type.calibration);
    for (COCTRLPColorStatic* s : {&m_calibrationLabel, &m_xLabel, &m_yLabel, &m_calibration, &m_x, &m_y})
        s->SetColorAndWeight(kGreyText, FALSE);
    m_calibration.SetTextNow(text);
    text.Format("%lu", static_cast<unsigned long>(v.type.xResolution));
    m_x.SetTextNow(text);
    text.Format("%lu", static_cast<unsigned long>(v.type.yResolution));
    m_y.SetTextNow(text);
    // A factor of exactly 1.0 is treated as not calibrated and brings up the red warning; a factor
    // of 1.01 does not.
    if (v.type.calibration == 1.0) {
        m_warning.SetCenter(TRUE);
        m_warning.SetTextAndFont(OSPTranslate("WARNING! Measurements were not calibrated!"), 0x0000FFu, FALSE);
    }
    // Called once by hand because the level controls must start enabled or disabled to suit the
    // stored scheme.
    SchemeChanged();
    m_live = true;
    return TRUE;
}

// Stores the scheme and brings everything that depends on it into line: the three level controls
// here, the colour buttons and swatches on the other pages, and the sample.
void CLabelMeasurementPage1::SchemeChanged()
{
    MeasurementValues& v = m_owner.values;
    // The row to use is the one TakeLabelSchemeRow returns, given whether watermarks are allowed;
    // the code below must work from this result and not read the combo again.
    const int selection = TakeLabelSchemeRow(m_scheme, v.watermarksAllowed, kMeasurementPropertiesCaption);
    v.common.colorScheme = SchemeOfComboRow(selection);
    const BOOL watermark = selection == kComboWatermark;
    m_levelButton.EnableWindow(watermark);
    m_level.EnableWindow(watermark);
    m_levelSpin.EnableWindow(watermark);
    m_owner.RepaintSwatches();
    m_owner.RepaintSample();
}

BOOL CLabelMeasurementPage1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    MeasurementValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kScheme && code == CBN_SELCHANGE) {
        SchemeChanged();
        return TRUE;
    }
    if (id == kUnit && code == CBN_SELCHANGE) {
        // GetCurSel returns -1 when nothing is selected; the max turns that into unit 0 instead of
        // a huge unsigned value.
        v.type.unit = static_cast<uint32_t>(std::max(0, m_unit.GetCurSel()));
        m_owner.RepaintSample();
        return TRUE;
    }
    if (id == kLevel && code == EN_CHANGE) {
        // Without this test, the text set while the page is loading would be read back into the
        // shared values.
        if (m_live) {
            v.common.watermarkLevel = LabelEditSigned(m_level);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (id == kLevelButton && code == BN_CLICKED) {
        if (const auto chosen = ChooseLabelWatermarkLevel(m_levelButton, this)) {
            v.common.watermarkLevel = *chosen;
            // Setting the text raises EN_CHANGE, and that branch repaints the sample, so no
            // repaint is needed here. If the user picks nothing, both the value and the text stay
            // as they are.
            m_level.SetWindowText(LabelNumberText(*chosen));
        }
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- pages 2 and 3 ------------------------------------------------------

CLabelMeasurementTextPage::CLabelMeasurementTextPage(CLabelMeasurementDlg& owner, bool total)
    : CLabelPropertyPage(total ? 363 : 364, total ? "Main Measurement" : "Intermittent Measurement"),
      m_owner(owner),
      m_total(total)
{
}

// The accessors from here to BoxColor let one class serve two pages: m_total picks the fields of
// the main measurement, otherwise those of the segments. They return references into the shared
// values, so assigning to a call such as Show() changes the dialog's copy directly.
uint32_t& CLabelMeasurementTextPage::Show()
{
    return m_total ? m_owner.values.type.showTotal : m_owner.values.type.showSegments;
}
LOGFONTA& CLabelMeasurementTextPage::Font()
{
    return m_total ? m_owner.values.type.totalFont : m_owner.values.type.segmentFont;
}
uint32_t& CLabelMeasurementTextPage::TextColor()
{
    return m_total ? m_owner.values.type.totalTextColor : m_owner.values.type.segmentTextColor;
}
uint32_t& CLabelMeasurementTextPage::NoBox()
{
    return m_total ? m_owner.values.type.totalNoBox : m_owner.values.type.segmentNoBox;
}
uint32_t& CLabelMeasurementTextPage::BoxColor()
{
    return m_total ? m_owner.values.type.totalBoxColor : m_owner.values.type.segmentBoxColor;
}

void CLabelMeasurementTextPage::CreateControls()
{
    // The two pages use different ids for this check box, and OnCommand has to make the same
    // choice by m_total.
    m_show.Create(m_total ? "Show Main Measurement" : "Show Intermittent Measurement",
                  kMeasurementPropertiesChild | WS_TABSTOP | BS_AUTOCHECKBOX, kMeasurementPropertiesAny, this, m_total ? kShowTotal : kShowSegments);
    m_font.Create(m_total ? "Main Measurement Font" : "Intermittent Measurement Font", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny,
                  this, kFont);
    m_textColorButton.Create("Text Color:", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, kTextColorButton);
    m_textSwatch.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kTextSwatch);
    m_backgroundButton.Create("Text Background Color:", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, kBackgroundButton);
    m_backgroundSwatch.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kBackgroundSwatch);
    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_show, row++, 0, 1, 2);
    layout.Add(&m_font, row++, 0, 1, 2);
    layout.Add(&m_textColorButton, row, 0);
    layout.Add(&m_textSwatch, row++, 1);
    layout.Add(&m_backgroundButton, row, 0);
    layout.Add(&m_backgroundSwatch, row++, 1);
    // The position belongs to the main measurement alone. On the other page these two controls are
    // not created, so other code must test m_total before it touches them.
    if (m_total) {
        m_positionLabel.Create("Measurement Position:", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, 1432);
        m_position.Create(kMeasurementPropertiesChild | WS_TABSTOP | CBS_DROPDOWNLIST, kMeasurementPropertiesAny, this, kPosition);
        layout.Add(&m_positionLabel, row, 0);
        layout.Add(&m_position, row++, 1);
    }
    layout.SetRowStretch(row, 1);
    for (CWnd* button : {static_cast<CWnd*>(&m_textColorButton), static_cast<CWnd*>(&m_backgroundButton)})
        button->SetMinimumTrackSize(170, 24);
    m_textSwatch.SetMinimumTrackSize(40, 18);
    m_backgroundSwatch.SetMinimumTrackSize(40, 18);
    // The painters look the values up each time they run, so after a change it is enough to
    // invalidate the swatch. They capture this page, which must outlive the swatch windows.
    m_textSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelColourSwatch(dc, client, MeasurementPropertiesIsColor(m_owner.values), TextColor());
    };
    m_backgroundSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelFillSwatch(dc, client, NoBox() != 0, MeasurementPropertiesIsColor(m_owner.values), BoxColor());
    };
}

BOOL CLabelMeasurementTextPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    m_font.SetBitmap(kMeasurementPropertiesFontPicture, 0x00C0C0C0);
    if (m_total) {
        m_position.ResetContent();
        // These names must stay in the order of kPositionOfItem, which translates between list
        // index and stored position.
        for (const char* item : {"Beginning", "Center Line", "Center of Object", "End"})
            m_position.AddString(item);
        OSPTranslateComboBox(&m_position);
        // Looks for the list item whose position value matches the stored one. If none matches,
        // the combo is left without a selection and the stored value is kept.
        for (int i = 0; i < 4; ++i)
            if (kPositionOfItem[i] == m_owner.values.type.totalPosition)
                m_position.SetCurSel(i);
    }
    m_show.SetCheck(Show() != 0 ? BST_CHECKED : BST_UNCHECKED);
    RepaintSwatches();
    return TRUE;
}

void CLabelMeasurementTextPage::RepaintSwatches()
{
    // The dialog calls this for pages that may have no window yet. Nothing is lost by returning,
    // because OnInitDialog calls it again once the controls exist.
    if (GetSafeHwnd() == nullptr)
        return;
    // The background button stays enabled in the other schemes; ChooseBackground passes the scheme
    // on to the fill menu instead.
    m_textColorButton.EnableWindow(MeasurementPropertiesIsColor(m_owner.values));
    m_textSwatch.Invalidate(FALSE);
    m_backgroundSwatch.Invalidate(FALSE);
}

// Takes the fill from the menu and stores it as two fields. An empty result leaves both of them
// alone.
void CLabelMeasurementTextPage::ChooseBackground()
{
    const auto chosen =
        ChooseLabelFill(m_backgroundButton, MeasurementPropertiesIsColor(m_owner.values), BoxColor(), this);
    if (!chosen)
        return;
    // The record stores the opposite of what the menu reports: a filled background gives 0 here
    // and no fill gives 1.
    NoBox() = chosen->filled ? 0 : 1;
    BoxColor() = chosen->colour;
    RepaintSwatches();
    m_owner.RepaintSample();
}

BOOL CLabelMeasurementTextPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Handled ahead of the BN_CLICKED filter below, which would otherwise send this combo
    // notification to the base class.
    if (m_total && id == kPosition && code == CBN_SELCHANGE) {
        const int item = m_position.GetCurSel();
        // Guards the table lookup: GetCurSel gives -1 with no selection, and the old position is
        // then kept.
        if (item >= 0 && item < 4)
            m_owner.values.type.totalPosition = kPositionOfItem[item];
        m_owner.RepaintSample();
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CPropertyPage::OnCommand(wParam, lParam);
    if (id == (m_total ? kShowTotal : kShowSegments)) {
        Show() = m_show.GetCheck() == BST_CHECKED ? 1 : 0;
        m_owner.RepaintSample();
        return TRUE;
    }
    if (id == kTextColorButton) {
        if (const auto chosen = ChooseLabelColour(m_textColorButton, TextColor(), this)) {
            TextColor() = *chosen;
            RepaintSwatches();
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (id == kBackgroundButton) {
        ChooseBackground();
        return TRUE;
    }
    if (id == kFont) {
        // The font is edited in place through the reference, so nothing has to be copied back; the
        // sample is redrawn when the call reports success.
        if (ChooseLabelFont(Font(), this))
            m_owner.RepaintSample();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- page 4 -------------------------------------------------------------

CLabelMeasurementPage4::CLabelMeasurementPage4(CLabelMeasurementDlg& owner)
    : CLabelPropertyPage(387, "Dashed Line and Dot"), m_owner(owner)
{
}

// Lays out dot size, dot colour and the two dash colours, one per row. The dot uses the label's
// common pen size and colour, while the dash colours are fields of the measurement record.
void CLabelMeasurementPage4::CreateControls()
{
    m_dotSizeButton.Create("Dot Size:", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, kDotSizeButton);
    m_dotSize.Create(kMeasurementPropertiesChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kMeasurementPropertiesAny, this, kDotSize);
    m_dotSizeSpin.Create(kMeasurementPropertiesChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT, kMeasurementPropertiesAny, this,
                         kDotSizeSpin);
    m_dotColorButton.Create("Dot Color:", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, kDotColorButton);
    m_dotSwatch.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kDotSwatch);
    m_dash1Button.Create("Dashed Color 1:", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, kDash1Button);
    m_dash1Swatch.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kDash1Swatch);
    m_dash2Button.Create("Dashed Color 2:", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, kDash2Button);
    m_dash2Swatch.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kDash2Swatch);
    CDialogLayout layout(this);
    layout.Add(&m_dotSizeButton, 0, 0);
    layout.Add(&m_dotSize, 0, 1);
    layout.Add(&m_dotSizeSpin, 0, 2);
    layout.Add(&m_dotColorButton, 1, 0);
    layout.Add(&m_dotSwatch, 1, 1, 1, 2);
    layout.Add(&m_dash1Button, 2, 0);
    layout.Add(&m_dash1Swatch, 2, 1, 1, 2);
    layout.Add(&m_dash2Button, 3, 0);
    layout.Add(&m_dash2Swatch, 3, 1, 1, 2);
    layout.SetRowStretch(4, 1);
    for (CWnd* b : {static_cast<CWnd*>(&m_dotSizeButton), static_cast<CWnd*>(&m_dotColorButton),
                    static_cast<CWnd*>(&m_dash1Button), static_cast<CWnd*>(&m_dash2Button)})
        b->SetMinimumTrackSize(150, 24);
    // The lambdas below capture this reference, which stands for the dialog's own values and not
    // for a local copy. They therefore see later edits and remain valid after this method returns,
    // for as long as the dialog exists.
    const MeasurementValues& v = m_owner.values;
    m_dotSwatch.paint = [&v](CDC& dc, const CRect& c) { PaintLabelColourSwatch(dc, c, MeasurementPropertiesIsColor(v), v.common.color); };
    m_dash1Swatch.paint = [&v](CDC& dc, const CRect& c) {
        PaintLabelColourSwatch(dc, c, MeasurementPropertiesIsColor(v), v.type.lineColor1);
    };
    m_dash2Swatch.paint = [&v](CDC& dc, const CRect& c) {
        PaintLabelColourSwatch(dc, c, MeasurementPropertiesIsColor(v), v.type.lineColor2);
    };
}

// As on page 1, m_live is set after the text is loaded, so that filling the dot size edit is not
// taken for a user edit.
BOOL CLabelMeasurementPage4::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    SetUpLabelPenSizeSpin(m_dotSizeSpin, m_dotSize);
    CString text;
    text.Format("%lu", static_cast<unsigned long>(m_owner.values.common.penSize));
    m_dotSize.SetWindowText(text);
    RepaintSwatches();
    m_live = true;
    return TRUE;
}

// Brings the three colour buttons and swatches into line with the scheme. The size controls are
// left alone, as the dot size applies in every scheme.
void CLabelMeasurementPage4::RepaintSwatches()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const BOOL colour = MeasurementPropertiesIsColor(m_owner.values);
    m_dotColorButton.EnableWindow(colour);
    m_dash1Button.EnableWindow(colour);
    m_dash2Button.EnableWindow(colour);
    m_dotSwatch.Invalidate(FALSE);
    m_dash1Swatch.Invalidate(FALSE);
    m_dash2Swatch.Invalidate(FALSE);
}

BOOL CLabelMeasurementPage4::OnCommand(WPARAM wParam, LPARAM lParam)
{
    MeasurementValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Typing, the spin arrows and the size menu all end up here, since each of them changes the
    // text of the edit.
    if (id == kDotSize && code == EN_CHANGE) {
        if (m_live) {
            v.common.penSize = LabelEditUnsigned(m_dotSize);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CPropertyPage::OnCommand(wParam, lParam);
    if (id == kDotSizeButton) {
        if (const auto chosen = ChooseLabelPenSize(m_dotSizeButton, this)) {
            v.common.penSize = static_cast<uint32_t>(*chosen);
            // The new text raises EN_CHANGE, which stores the size again and repaints the sample.
            m_dotSize.SetWindowText(LabelNumberText(*chosen));
        }
        return TRUE;
    }
    // Ties a button to the colour it edits, so that one loop body handles all three. The pointer
    // leads into the dialog's values, and writing through it is the actual edit.
    struct Target {
        UINT id;
        COCTRLPDropDownButton* button;
        uint32_t* colour;
    };
    for (const Target& t : {Target{kDotColorButton, &m_dotColorButton, &v.common.color},
                            Target{kDash1Button, &m_dash1Button, &v.type.lineColor1},
                            Target{kDash2Button, &m_dash2Button, &v.type.lineColor2}}) {
        if (id != t.id)
            continue;
        if (const auto chosen = ChooseLabelColour(*t.button, *t.colour, this)) {
            *t.colour = *chosen;
            RepaintSwatches();
            m_owner.RepaintSample();
        }
        // The click counts as handled even if the user cancels the menu; in that case the colour
        // and the swatches are unchanged.
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- page 5 -------------------------------------------------------------

CLabelMeasurementPage5::CLabelMeasurementPage5(CLabelMeasurementDlg& owner)
    : CPropertyPage(388, "Measurements"), m_owner(owner)
{
}

// Builds a read-only view of the lengths. The list takes the spare height, and its columns are
// added in OnInitDialog.
void CLabelMeasurementPage5::CreateControls()
{
    m_totalLabel.Create("Total Length:", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kTotalLabel);
    m_inches.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kTotalInches);
    m_millimeters.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kTotalMillimeters);
    m_unitNote.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kUnitNote);
    m_list.Create(kMeasurementPropertiesChild | WS_TABSTOP | WS_BORDER | LVS_REPORT, kMeasurementPropertiesAny, this, kList);
    CDialogLayout layout(this);
    layout.Add(&m_totalLabel, 0, 0);
    layout.Add(&m_inches, 0, 1);
    layout.Add(&m_millimeters, 0, 2);
    layout.Add(&m_unitNote, 1, 0, 1, 3);
    layout.Add(&m_list, 2, 0, 1, 3);
    layout.SetRowStretch(2, 1);
    m_list.SetMinimumTrackSize(380, 120);
    m_inches.SetMinimumTrackSize(90, 18);
    m_millimeters.SetMinimumTrackSize(90, 18);
    m_unitNote.SetMinimumTrackSize(300, 18);
}

BOOL CLabelMeasurementPage5::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    m_inches.SetCenter(TRUE);
    m_millimeters.SetCenter(TRUE);
    m_inches.SetColorAndWeight(0x800000u, FALSE);
    m_millimeters.SetColorAndWeight(0x800000u, FALSE);
    // The width of 25 is a starting value; FillList sets the widths from the text it measures.
    m_list.InsertColumn(0, "No.", LVCFMT_CENTER, 25);
    m_list.InsertColumn(1, OSPTranslate("Dist to point"), LVCFMT_CENTER, 25);
    m_list.InsertColumn(2, OSPTranslate("Dist from last point"), LVCFMT_CENTER, 25);
    m_list.InsertColumn(3, OSPTranslate("Dist to next point"), LVCFMT_CENTER, 25);
    // The points do not change while the dialog is open, so they are handed over once. This must
    // happen before FillList, which asks the same object for its lengths.
    m_measurement.SetPoints(m_owner.values.origin, m_owner.values.dx, m_owner.values.dy);
    FillList();
    return TRUE;
}

// Recomputes the totals and all rows from the current values. RepaintSample calls it after each
// change on another page, often before this page has a window; OnInitDialog then fills the list
// when the page is created.
void CLabelMeasurementPage5::FillList()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const MeasurementValues& v = m_owner.values;
    m_list.DeleteAllItems();
    // Unit, calibration and resolution are passed on each time because GetLengths and DisplayValue
    // work from the state of m_measurement.
    m_measurement.Type().unit = v.type.unit;
    m_measurement.SetCalibration(v.type.calibration);
    m_measurement.SetResolution(v.type.xResolution, v.type.yResolution);
    double inches = 0, centimeters = 0;
    int segments = 0;
    std::vector<double> inchArray, centimeterArray;
    // If no lengths can be computed, the list stays empty, as its rows were deleted above.
    if (!m_measurement.GetLengths(inches, centimeters, segments, &inchArray, &centimeterArray))
        return;
    CString text;
    text.Format("%.2lf in", inches);
    m_inches.SetTextNow(text);
    // The total is held in centimetres and shown in millimetres: 2.54 becomes "25.40 mm".
    text.Format("%.2lf mm", centimeters * 10);
    m_millimeters.SetTextNow(text);
    const char* note = v.type.unit == kMeasureInches        ? "Measurements are displayed in inches"
                       : v.type.unit == kMeasureMillimeters ? "Measurements are displayed in millimeters"
                                                            : "Measurements are displayed in centimeters";
    m_unitNote.SetWindowText(OSPTranslate(note));
    // Gives segment i in the unit chosen on page 1. The two totals above do not use it and keep
    // their fixed units.
    const auto shown = [&](size_t i) { return m_measurement.DisplayValue(inchArray[i], centimeterArray[i]); };
    int widths[4] = {0, 0, 0, 0};
    CClientDC dc(&m_list);
    // Remembers the widest text seen in each column, in pixels, for the column widths set at the
    // end.
    const auto widen = [&](int column, const CString& cell) {
        widths[column] = std::max(widths[column], static_cast<int>(dc.GetTextExtent(cell).cx));
    };
    for (int c = 0; c < 4; ++c) {
        static const char* headers[4] = {"No.", "Dist to point", "Dist from last point", "Dist to next point"};
        // Headers are measured in translated form, so a long translation widens its column. "No."
        // is left untranslated, as it is in OnInitDialog.
        widen(c, c == 0 ? CString(headers[0]) : OSPTranslate(headers[c]));
    }
    double running = 0;
    const size_t n = inchArray.size();
    for (size_t i = 0; i < n; ++i) {
        // A row stands for a point, and segment i leads from point i to point i + 1. With three
        // entries whose first two are 2 and 3, the rows read: distance so far 0, 2, 5; from last
        // 0, 2, 3; to next 2, 3, 0. The third entry is not used.
        const double fromLast = i == 0 ? 0.0 : shown(i - 1);
        const double toNext = i + 1 < n ? shown(i) : 0.0;
        running += fromLast;
        CString cells[4];
        cells[0].Format("%ld", static_cast<long>(i + 1));
        cells[1].Format("%.2lf", running);
        cells[2].Format("%.2lf", fromLast);
        cells[3].Format("%.2lf", toNext);
        const int row = m_list.InsertItem(static_cast<int>(i), cells[0]);
        for (int c = 1; c < 4; ++c)
            m_list.SetItemText(row, c, cells[c]);
        for (int c = 0; c < 4; ++c)
            widen(c, cells[c]);
    }
    // Adds 30 pixels of margin and keeps at least 50: a widest text of 10 gives 50, one of 60
    // gives 90.
    for (int c = 0; c < 4; ++c)
        m_list.SetColumnWidth(c, std::max(widths[c] + 30, 50));
}

// ---- the dialog ---------------------------------------------------------

CLabelMeasurementDlg::CLabelMeasurementDlg(CWnd* parent)
    : CDialog(383, parent), m_page1(*this), m_page2(*this, true), m_page3(*this, false), m_page4(*this),
      m_page5(*this)
{
    SetTemplateCaption(kMeasurementPropertiesCaption);
}

void CLabelMeasurementDlg::CreateControls()
{
    // Stands in for the property sheet, which OnInitDialog creates as its child and puts into the
    // grid.
    m_sheetPlace.Create("", WS_CHILD, CRect(0, 0, 600, 300), this, kSheetPlace);
    m_freeze.Create("Freeze Label", kMeasurementPropertiesChild | WS_TABSTOP | BS_AUTOCHECKBOX, kMeasurementPropertiesAny, this, kFreeze);
    m_sampleTitle.Create("Measurement Sample View", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kSampleTitle);
    m_sample.Create("", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kSample);
    m_note.Create("Warning!!  Measurements are not guaranteed to be accurate!", kMeasurementPropertiesChild, kMeasurementPropertiesAny, this, kNote);
    m_ok.Create("OK", kMeasurementPropertiesChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kMeasurementPropertiesAny, this, IDOK);
    m_cancel.Create("Cancel", kMeasurementPropertiesChild | WS_TABSTOP, kMeasurementPropertiesAny, this, IDCANCEL);
    // Kept as a member because the sheet is added later, in OnInitDialog. Column 0 of rows 0 to 2
    // is left free for it here.
    m_layout = std::make_unique<CDialogLayout>(this);
    CDialogLayout& layout = *m_layout;
    layout.Add(&m_sampleTitle, 0, 1);
    layout.Add(&m_sample, 1, 1);
    layout.Add(&m_freeze, 2, 1);
    layout.Add(&m_note, 3, 0, 1, 2);
    layout.AddButtonRow(4, {&m_ok, &m_cancel});
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(1, 1);
    m_sheetPlace.SetMinimumTrackSize(600, 300);
    m_sample.SetMinimumTrackSize(260, 220);
    m_note.SetMinimumTrackSize(420, 20);
    m_sample.paint = [this](CDC& dc, const CRect& client) { PaintSample(dc, client); };
}

BOOL CLabelMeasurementDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(kMeasurementPropertiesCaption));
    m_note.SetCenter(TRUE);
    m_note.SetTextAndFont(OSPTranslate("Warning!!  Measurements are not guaranteed to be accurate!"), kGreyText,
                          FALSE);
    // The low byte alone decides: 0x101 shows as checked, 0x100 does not. The same mask is applied
    // when the value goes back to the label.
    m_freeze.SetCheck((values.common.freeze & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
    // This order is the order of the tabs. The pages are members of the dialog, so the sheet works
    // with objects it did not create.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(&m_page1), static_cast<CPropertyPage*>(&m_page2),
                                static_cast<CPropertyPage*>(&m_page3), static_cast<CPropertyPage*>(&m_page4),
                                static_cast<CPropertyPage*>(&m_page5)})
        m_sheet.AddPage(page);
    // Without the sheet there is nothing to edit. Ending with IDCANCEL makes
    // RunMeasurementProperties return FALSE and leave the label as it was.
    if (!m_sheet.Create(&m_sheetPlace, WS_CHILD | WS_VISIBLE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sheet.TranslateTabs();
    m_sheet.SetActivePage(0);
    // The sheet takes the place's cell; wide enough for all five tabs, so
    // none scrolls out of sight. It widens its tab row only once it shows.
    m_sheet.SetMinimumTrackSize(780, 330);
    // Three rows high, one column wide: the sheet fills the space beside the title, the sample and
    // the freeze box.
    m_layout->Add(&m_sheet, 0, 0, 3, 1);
    if (CTabCtrl* tabs = m_sheet.GetTabControl()) {
        CRect row;
        tabs->GetWindowRect(&row);
        tabs->SetWindowPos(nullptr, 0, 0, 780, row.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RepaintSample();
    return TRUE;
}

void CLabelMeasurementDlg::OnOK()
{
    // The freeze box is read here and not on each click, unlike the page values, which are stored
    // as they change. It has to be done before the base class closes the dialog.
    values.common.freeze = m_freeze.GetCheck() == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}

// Pages 1 and 5 have no swatches, so a scheme change concerns these three.
void CLabelMeasurementDlg::RepaintSwatches()
{
    m_page2.RepaintSwatches();
    m_page3.RepaintSwatches();
    m_page4.RepaintSwatches();
}

// The one place to call after any change to the shared values. Besides the sample it refreshes the
// length list, which depends on the unit.
void CLabelMeasurementDlg::RepaintSample()
{
    if (m_sample.GetSafeHwnd() != nullptr)
        m_sample.Invalidate(FALSE);
    m_page5.FillList();
}

// Makes an eight-point figure that fits the sample area with a margin of 35 pixels. For a client
// of 260 by 220, r is (35, 35)-(225, 185), h is (35, 72)-(225, 148) and v is (82, 35)-(178, 185),
// so the outline starts at (82, 35) and goes on to (35, 72).
void CLabelMeasurementDlg::SetUpSample(const CRect& client)
{
    CRect r = client;
    r.DeflateRect(35, 35);
    CRect h = r;
    h.DeflateRect(0, r.Height() / 4);
    CRect v = r;
    v.DeflateRect(r.Width() / 4, 0);
    const CPoint origin(v.left, v.top);
    const CPoint points[8] = {{v.left, v.top},     {h.left, h.top},     {h.left, h.bottom}, {v.left, v.bottom},
                              {v.right, v.bottom}, {h.right, h.bottom}, {h.right, h.top},   {v.right, v.top}};
    std::vector<int32_t> dx, dy;
    for (const CPoint& p : points) {
        // Points are given as offsets from the first one, as in the label itself: in that example
        // the first is (0, 0) and the second (-47, 37).
        dx.push_back(p.x - origin.x);
        dy.push_back(p.y - origin.y);
    }
    m_sampleLabel.SetPoints(origin, dx, dy);
    m_sampleReady = true;
}

void CLabelMeasurementDlg::PaintSample(CDC& dc, const CRect& client)
{
    // The figure depends on the size of the sample area, so it is built on the first paint and
    // then reused.
    if (!m_sampleReady)
        SetUpSample(client);
    PaintBuffered(dc, client, [this](CDC& memory, const CRect& area) {
        DrawSampleBackground(memory, area);
        // Copies just the common fields that the pages can change. Taking the whole record would
        // also bring the real label's position into the sample.
        LabelCommonRecord& common = m_sampleLabel.Common();
        common.colorScheme = values.common.colorScheme;
        common.watermarkLevel = values.common.watermarkLevel;
        common.penSize = values.common.penSize;
        common.color = values.common.color;
        // The count in values.type belongs to the label being edited, while the sample has its own
        // points. The sample's count is saved and put back around the copy, so that it still
        // matches those points.
        const uint32_t count = m_sampleLabel.Type().count;
        m_sampleLabel.Type() = values.type;
        m_sampleLabel.Type().count = count;
        m_sampleLabel.Draw(&memory, 0, 0, 1.0);
    });
}

// Lets the user edit a copy of the label and applies it afterwards. On cancel it returns FALSE
// with the label unchanged; on TRUE the label has its new settings. The image is used to find out
// whether watermarks are allowed.
BOOL RunMeasurementProperties(CLabelMeasurement& label, const COIPImage* image)
{
    CLabelMeasurementDlg dialog;
    MeasurementValues& v = dialog.values;
    v.common = label.Common();
    v.type = label.Type();
    v.origin = CPoint(label.Common().x, label.Common().y);
    // The offsets are taken along for the length list on page 5; they are not written back.
    v.dx = label.OffsetsX();
    v.dy = label.OffsetsY();
    v.watermarksAllowed = LabelImageAllowsWatermarks(image);
    if (dialog.DoModal() == IDCANCEL)
        return FALSE;
    LabelCommonRecord& common = label.Common();
    // Written field by field, so that the remaining common fields, such as the position, keep the
    // label's own values.
    common.colorScheme = v.common.colorScheme;
    common.watermarkLevel = v.common.watermarkLevel;
    common.penSize = v.common.penSize;
    common.color = v.common.color;
    common.freeze = v.common.freeze & 0xFF;
    LabelMeasurementRecord& type = label.Type();
    // The record is saved because the next line overwrites all of it; the fields the dialog does
    // not edit are then restored from here.
    const LabelMeasurementRecord kept = type;
    type = v.type;
    // The factor and resolutions are shown, never edited here.
    type.calibration = kept.calibration;
    type.xResolution = kept.xResolution;
    type.yResolution = kept.yResolution;
    // The count must go on matching the label's own points, so it is restored like the scale
    // fields.
    type.count = kept.count;
    // Reduces the four flags to their low byte, as was done for freeze: 0x101 becomes 1 and 0x100
    // becomes 0.
    type.showTotal &= 0xFF;
    type.showSegments &= 0xFF;
    type.totalNoBox &= 0xFF;
    type.segmentNoBox &= 0xFF;
    // Done on the finished record, ahead of the two calls below, so that they work with the final
    // fonts and flags.
    TerminateMeasurementFonts(type);
    label.CopyToDefaults();
    label.UpdateHandles();
    return TRUE;
}
