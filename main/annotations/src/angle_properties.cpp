/*
 * Runs the modal properties dialog of the angle-shaped labels. RunAngleShapeProperties copies the
 * label's look into the dialog's values, both pages write each change straight into that copy, and
 * the sample is redrawn from it. The label itself is written only after the dialog closes without
 * a cancel, and its look is then handed on to the defaults. An AngleDialogKind supplies the
 * resources, captions and sample label, so one dialog class serves several kinds of label.
 * CreateControls has to run before the rest of the dialog's OnInitDialog, which adds the sheet to
 * the layout made there.
 */
#include "annotations/angle_properties.h"

#include <algorithm>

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

const CRect kAny(0, 0, 10, 10);
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kFontPicture = 13026;
// The watermark message of these pages names the measurement dialog.
constexpr const char* kSchemeMessageCaption = "Measurement Properties";

// The colour buttons and swatches depend on this test: a chosen colour counts only under the
// colour scheme.
bool IsColor(const AngleValues& v)
{
    return v.common.colorScheme == kLabelSchemeColor;
}

}  // namespace

// ---- the general page ------------------------------------------------------

CLabelAngleGeneralPage::CLabelAngleGeneralPage(CLabelAngleDlg& owner, UINT resource)
    : CLabelPropertyPage(resource, "General Properties"), m_owner(owner)
{
}

void CLabelAngleGeneralPage::CreateControls()
{
    const DWORD edit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // With UDS_SETBUDDYINT the spin writes its number into the edit, and UDS_NOTHOUSANDS keeps
    // that text plain digits, "1000" and not "1,000", so it can be read back as a number. No
    // auto-buddy style is set; the edit is paired in OnInitDialog.
    const DWORD spin = kChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT;
    m_schemeLabel.Create("Color Scheme:", kChild, kAny, this, 1392);
    m_scheme.Create(kChild | WS_TABSTOP | CBS_DROPDOWNLIST, kAny, this, kScheme);
    m_penSizeButton.Create("Pen Size:", kChild | WS_TABSTOP, kAny, this, kPenSizeButton);
    // ES_NUMBER lets the user type digits only. The level edit below goes without it, since a
    // watermark level may be negative and needs its minus sign.
    m_penSize.Create(edit | ES_NUMBER, kAny, this, kPenSize);
    m_penSizeSpin.Create(spin, kAny, this, kPenSizeSpin);
    m_levelButton.Create("Watermark Level:", kChild | WS_TABSTOP, kAny, this, kLevelButton);
    m_level.Create(edit, kAny, this, kLevel);
    m_levelSpin.Create(spin, kAny, this, kLevelSpin);
    m_penColorButton.Create("Pen Color:", kChild | WS_TABSTOP, kAny, this, kPenColorButton);
    m_penSwatch.Create("", kChild, kAny, this, kPenSwatch);
    // A local layout is enough here, because no control is added later; the dialog keeps its own
    // as a member for the sheet.
    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_schemeLabel, row, 0);
    layout.Add(&m_scheme, row++, 1, 1, 2);
    layout.Add(&m_penSizeButton, row, 0);
    layout.Add(&m_penSize, row, 1);
    layout.Add(&m_penSizeSpin, row++, 2);
    layout.Add(&m_levelButton, row, 0);
    layout.Add(&m_level, row, 1);
    layout.Add(&m_levelSpin, row++, 2);
    layout.Add(&m_penColorButton, row, 0);
    layout.Add(&m_penSwatch, row++, 1, 1, 2);
    // Four rows, 0 to 3, are filled by now, so row is 4: an empty row that takes the spare height
    // and keeps the controls at the top.
    layout.SetRowStretch(row, 1);
    // The casts give the list one element type, as the buttons are of different classes or need a
    // common base pointer.
    for (CWnd* button : {static_cast<CWnd*>(&m_penSizeButton), static_cast<CWnd*>(&m_levelButton),
                         static_cast<CWnd*>(&m_penColorButton)})
        button->SetMinimumTrackSize(150, 24);
    m_penSwatch.SetMinimumTrackSize(40, 18);
    // The colour is read from the values at paint time, so a change needs just an Invalidate and
    // no copy of the colour in the swatch.
    m_penSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelColourSwatch(dc, client, IsColor(m_owner.values), m_owner.values.common.color);
    };
}

// The order matters: the spins get their edits, then the fields are filled, and m_live is set
// last. Filling an edit raises EN_CHANGE, which OnCommand ignores until then, so set-up does not
// write parsed text back into the values.
BOOL CLabelAngleGeneralPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    const AngleValues& v = m_owner.values;
    FillLabelSchemeBox(m_scheme);
    SetUpLabelPenSizeSpin(m_penSizeSpin, m_penSize);
    SetUpLabelLevelSpin(m_levelSpin, m_level);
    m_penSize.SetWindowText(LabelNumberText(static_cast<long>(v.common.penSize)));
    m_level.SetWindowText(LabelNumberText(v.common.watermarkLevel));
    m_scheme.SetCurSel(SchemeComboRow(v.common.colorScheme));
    // SetCurSel sends no CBN_SELCHANGE, so the enabled states have to be brought in line by hand.
    SchemeChanged();
    m_live = true;
    return TRUE;
}

// Goes by the row TakeLabelSchemeRow returns, after handing it the watermark permission. The level
// controls are enabled for the watermark row and the pen colour button for the colour scheme;
// under any other row both are disabled.
void CLabelAngleGeneralPage::SchemeChanged()
{
    AngleValues& v = m_owner.values;
    const int selection = TakeLabelSchemeRow(m_scheme, v.watermarksAllowed, kSchemeMessageCaption);
    v.common.colorScheme = SchemeOfComboRow(selection);
    const BOOL watermark = selection == kComboWatermark;
    m_levelButton.EnableWindow(watermark);
    m_level.EnableWindow(watermark);
    m_levelSpin.EnableWindow(watermark);
    m_penColorButton.EnableWindow(IsColor(v));
    m_penSwatch.Invalidate(FALSE);
    // The text page depends on the scheme too, so the dialog passes the change on.
    m_owner.RepaintSwatches();
    m_owner.RepaintSample();
}

BOOL CLabelAngleGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    AngleValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kScheme && code == CBN_SELCHANGE) {
        SchemeChanged();
        return TRUE;
    }
    if (id == kPenSize && code == EN_CHANGE) {
        if (m_live) {
            // Runs at each edit of the text: typing 12 stores 1 first, then 12, and redraws the
            // sample both times.
            v.common.penSize = LabelEditUnsigned(m_penSize);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (id == kLevel && code == EN_CHANGE) {
        if (m_live) {
            v.common.watermarkLevel = LabelEditSigned(m_level);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (code == BN_CLICKED) {
        if (id == kPenSizeButton) {
            // Only the edit is set here; its EN_CHANGE does the storing and redrawing. Choosing 5
            // puts "5" in the field, and the branch above sets penSize to 5.
            if (const auto chosen = ChooseLabelPenSize(m_penSizeButton, this))
                m_penSize.SetWindowText(LabelNumberText(*chosen));
            return TRUE;
        }
        if (id == kLevelButton) {
            if (const auto chosen = ChooseLabelWatermarkLevel(m_levelButton, this))
                m_level.SetWindowText(LabelNumberText(*chosen));
            return TRUE;
        }
        if (id == kPenColorButton) {
            // A colour has no edit field to raise a notification, so this branch stores the value
            // and repaints by itself.
            if (const auto chosen = ChooseLabelColour(m_penColorButton, v.common.color, this)) {
                v.common.color = *chosen;
                m_penSwatch.Invalidate(FALSE);
                m_owner.RepaintSample();
            }
            return TRUE;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- the text page ---------------------------------------------------------

CLabelAngleTextPage::CLabelAngleTextPage(CLabelAngleDlg& owner, UINT resource)
    : CLabelPropertyPage(resource, "Text Properties"), m_owner(owner)
{
}

void CLabelAngleTextPage::CreateControls()
{
    m_textColorButton.Create("Text Color:", kChild | WS_TABSTOP, kAny, this, kTextColorButton);
    m_textSwatch.Create("", kChild, kAny, this, kTextSwatch);
    m_backgroundButton.Create("Text Background  Color:", kChild | WS_TABSTOP, kAny, this, kBackgroundButton);
    m_backgroundSwatch.Create("", kChild, kAny, this, kBackgroundSwatch);
    m_placesLabel.Create("Decimal Places:", kChild, kAny, this, 1393);
    m_places.Create(kChild | WS_TABSTOP | CBS_DROPDOWNLIST, kAny, this, kDecimalPlaces);
    m_font.Create("Font", kChild | WS_TABSTOP, kAny, this, kFont);
    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_textColorButton, row, 0);
    layout.Add(&m_textSwatch, row++, 1);
    layout.Add(&m_backgroundButton, row, 0);
    layout.Add(&m_backgroundSwatch, row++, 1);
    layout.Add(&m_placesLabel, row, 0);
    layout.Add(&m_places, row++, 1);
    layout.Add(&m_font, row++, 0, 1, 2);
    layout.SetRowStretch(row, 1);
    for (CWnd* button : {static_cast<CWnd*>(&m_textColorButton), static_cast<CWnd*>(&m_backgroundButton)})
        button->SetMinimumTrackSize(190, 24);
    m_textSwatch.SetMinimumTrackSize(40, 18);
    m_backgroundSwatch.SetMinimumTrackSize(40, 18);
    m_textSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelColourSwatch(dc, client, IsColor(m_owner.values), m_owner.values.type.textColor);
    };
    // The fill swatch also has to show "no fill", so it gets the transparent flag beside the
    // colour.
    m_backgroundSwatch.paint = [this](CDC& dc, const CRect& client) {
        const AngleValues& v = m_owner.values;
        PaintLabelFillSwatch(dc, client, v.type.transparent != 0, IsColor(v), v.type.backgroundColor);
    };
}

BOOL CLabelAngleTextPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    m_font.SetBitmap(kFontPicture, 0x00C0C0C0);
    // Emptied first so the list holds each number once. Row n reads "n", so the row index is the
    // number of decimal places itself.
    m_places.ResetContent();
    for (const char* item : {"0", "1", "2", "3", "4", "5", "6", "7", "8"})
        m_places.AddString(item);
    const int32_t places = m_owner.values.type.decimalPlaces;
    // A value outside 0 to 8, say 9, selects no row and stays in the values until the user picks
    // one.
    m_places.SetCurSel(places >= 0 && places <= 8 ? places : -1);
    RepaintSwatches();
    return TRUE;
}

void CLabelAngleTextPage::RepaintSwatches()
{
    // The general page reaches this through the dialog, even from its own OnInitDialog, when this
    // page may not have a window yet. Nothing is lost by returning, as this page's OnInitDialog
    // calls it again.
    if (GetSafeHwnd() == nullptr)
        return;
    m_textColorButton.EnableWindow(IsColor(m_owner.values));
    m_textSwatch.Invalidate(FALSE);
    m_backgroundSwatch.Invalidate(FALSE);
}

// Without a choice the values stay as they are. The record stores the opposite of the answer:
// filled becomes transparent 0, no fill becomes 1. The colour is stored in both cases.
void CLabelAngleTextPage::ChooseBackground()
{
    AngleValues& v = m_owner.values;
    const auto chosen = ChooseLabelFill(m_backgroundButton, IsColor(v), v.type.backgroundColor, this);
    if (!chosen)
        return;
    v.type.transparent = chosen->filled ? 0 : 1;
    v.type.backgroundColor = chosen->colour;
    RepaintSwatches();
    m_owner.RepaintSample();
}

BOOL CLabelAngleTextPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    AngleValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kDecimalPlaces && code == CBN_SELCHANGE) {
        // GetCurSel gives -1 when no row is selected; the old number of places is then kept.
        const int item = m_places.GetCurSel();
        if (item >= 0)
            v.type.decimalPlaces = item;
        m_owner.RepaintSample();
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CPropertyPage::OnCommand(wParam, lParam);
    if (id == kTextColorButton) {
        if (const auto chosen = ChooseLabelColour(m_textColorButton, v.type.textColor, this)) {
            v.type.textColor = *chosen;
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
        // The font is changed in place in the values, so a TRUE answer leaves just the sample to
        // redraw.
        if (ChooseLabelFont(v.type.font, this))
            m_owner.RepaintSample();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- the dialog ------------------------------------------------------------

CLabelAngleDlg::CLabelAngleDlg(const AngleDialogKind& kind, CWnd* parent)
    : CDialog(kind.dialog, parent), m_kind(kind), m_general(*this, kind.generalPage), m_text(*this, kind.textPage)
{
    SetTemplateCaption(kind.caption);
}

void CLabelAngleDlg::CreateControls()
{
    // Created without WS_VISIBLE and left out of the layout: it only gives the sheet a parent-side
    // place to be created on.
    m_sheetPlace.Create("", WS_CHILD, CRect(0, 0, 420, 260), this, kSheetPlace);
    m_freeze.Create("Freeze Label", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, kAny, this, kFreeze);
    m_sampleTitle.Create(m_kind.sampleTitle, kChild | SS_CENTER, kAny, this, kSampleTitle);
    m_sample.Create("", kChild, kAny, this, kSample);
    m_ok.Create("OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kAny, this, IDOK);
    m_cancel.Create("Cancel", kChild | WS_TABSTOP, kAny, this, IDCANCEL);
    // Kept as a member because the sheet, which does not exist yet, joins it in OnInitDialog.
    // Column 0 is left free for it.
    m_layout = std::make_unique<CDialogLayout>(this);
    CDialogLayout& layout = *m_layout;
    layout.Add(&m_sampleTitle, 0, 1);
    layout.Add(&m_sample, 1, 1);
    layout.Add(&m_freeze, 2, 1);
    layout.AddButtonRow(3, {&m_ok, &m_cancel});
    // Row 1 and column 1 hold the sample, so it takes the extra room when the dialog grows.
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(1, 1);
    m_sheetPlace.SetMinimumTrackSize(420, 260);
    m_sample.SetMinimumTrackSize(240, 200);
    m_sample.paint = [this](CDC& dc, const CRect& client) { PaintSample(dc, client); };
}

BOOL CLabelAngleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(m_kind.caption));
    m_sampleTitle.SetWindowText(OSPTranslate(m_kind.sampleTitle));
    // Only the low byte counts: 0x101 checks the box, 0x100 does not.
    m_freeze.SetCheck((values.common.freeze & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
    // A kind may have no sample maker. The sample label is then null, and PaintSample draws the
    // background alone.
    m_sampleLabel = m_kind.makeSample ? m_kind.makeSample() : nullptr;
    m_sheet.AddPage(&m_general);
    m_sheet.AddPage(&m_text);
    // Without the sheet there is nothing to edit. Ending with IDCANCEL makes
    // RunAngleShapeProperties return FALSE with the label unchanged.
    if (!m_sheet.Create(&m_sheetPlace, WS_CHILD | WS_VISIBLE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sheet.TranslateTabs();
    m_sheet.SetActivePage(0);
    m_sheet.SetMinimumTrackSize(420, 260);
    // Spans three rows of column 0, beside the sample title, the sample and the freeze box; the OK
    // and Cancel row lies below.
    m_layout->Add(&m_sheet, 0, 0, 3, 1);
    RepaintSample();
    return TRUE;
}

// The freeze box is the one control read at the end; the pages have already written their changes
// into the values. A cancel needs no undoing, as the whole copy is dropped.
void CLabelAngleDlg::OnOK()
{
    values.common.freeze = m_freeze.GetCheck() == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}

void CLabelAngleDlg::RepaintSwatches()
{
    m_text.RepaintSwatches();
}

// Both pages call this after a change. It only marks the sample for repainting, so several changes
// in a row can end in one drawing.
void CLabelAngleDlg::RepaintSample()
{
    if (m_sample.GetSafeHwnd() != nullptr)
        m_sample.Invalidate(FALSE);
}

// Copies the current look into the sample label on every paint, so the sample cannot lag behind
// the values. The drawing goes through PaintBuffered's memory context.
void CLabelAngleDlg::PaintSample(CDC& dc, const CRect& client)
{
    PaintBuffered(dc, client, [this](CDC& memory, const CRect& area) {
        DrawSampleBackground(memory, area);
        if (!m_sampleLabel)
            return;
        const int w = area.Width();
        const int h = area.Height();
        LabelCommonRecord& common = m_sampleLabel->Common();
        common.colorScheme = values.common.colorScheme;
        common.watermarkLevel = values.common.watermarkLevel;
        common.penSize = values.common.penSize;
        common.color = values.common.color;
        m_sampleLabel->SetFont(&values.type.font);
        m_sampleLabel->SetTextColor(values.type.textColor);
        m_sampleLabel->SetTextBackground(values.type.transparent != 0, values.type.backgroundColor);
        m_sampleLabel->SetDecimalPlaces(values.type.decimalPlaces);
        // The points lie a sixth in from the edges: bottom left, top left, bottom right. An area
        // of 240 by 200 with its top at 0 gives (40, 166), (40, 33) and (200, 166) in whole-number
        // division.
        m_sampleLabel->SetPoints(CPoint(w / 6, 5 * h / 6), CPoint(w / 6, area.top + h / 6),
                                 CPoint(w - w / 6, 5 * h / 6));
        m_sampleLabel->Draw(&memory, 0, 0, 1.0);
    });
}

BOOL RunAngleShapeProperties(CLabelAngleShape& label, const COIPImage* image, const AngleDialogKind& kind)
{
    CLabelAngleDlg dialog(kind);
    dialog.values.common = label.Common();
    dialog.values.type = label.Type();
    dialog.values.watermarksAllowed = LabelImageAllowsWatermarks(image);
    // Returns before the first write to the label, so a cancel also leaves the defaults alone.
    if (dialog.DoModal() == IDCANCEL)
        return FALSE;
    const AngleValues& v = dialog.values;
    LabelCommonRecord& common = label.Common();
    // Just these five fields go back, not the whole record, so anything else in the label's common
    // record keeps its value.
    common.colorScheme = v.common.colorScheme;
    common.watermarkLevel = v.common.watermarkLevel;
    common.penSize = v.common.penSize;
    common.color = v.common.color;
    common.freeze = v.common.freeze & 0xFF;
    label.SetFont(&v.type.font);
    label.SetTextColor(v.type.textColor);
    label.SetTextBackground(v.type.transparent != 0, v.type.backgroundColor);
    label.SetDecimalPlaces(v.type.decimalPlaces);
    // Comes after the setters, so that it works from the new look and not the old one.
    label.CopyToDefaults();
    return TRUE;
}
