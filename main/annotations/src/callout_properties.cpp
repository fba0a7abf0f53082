/*
 * Edits the look and text of one callout label on three property pages, with a live sample beside
 * them. RunCalloutProperties copies the label's records into the dialog's `values`; the pages
 * write their changes straight there and ask for a repaint of the sample, which is drawn from the
 * same `values`. The label itself is written only once the dialog has ended with something other
 * than Cancel. The scheme chosen on the first page decides which controls are enabled on the
 * others too, so a change of scheme travels through the dialog to their swatches.
 */
#include "annotations/callout_properties.h"

#include "annotations/label_properties.h"
#include "annotations/label_scheme_choice.h"
#include "annotations/label_text_dlg.h"
#include "annotations/legacy_menu.h"
#include "label_property_menus.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

const CRect kCalloutPropertiesAny(0, 0, 10, 10);
constexpr DWORD kCalloutPropertiesChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kCalloutPropertiesFontPicture = 13026;
constexpr const char* kCalloutPropertiesCaption = "Callout Properties";

// Pen and text colour can be chosen only while this holds. The fill button stays enabled either
// way, and its chooser is told the answer instead.
bool CalloutPropertiesIsColor(const CalloutValues& v)
{
    return v.common.colorScheme == kLabelSchemeColor;
}

}  // namespace

// ---- page 1: scheme, watermark level, text ---------------------------------

CLabelCalloutPage1::CLabelCalloutPage1(CLabelCalloutDlg& owner)
    : CLabelPropertyPage(380, "General Properties"), m_owner(owner)
{
}

void CLabelCalloutPage1::CreateControls()
{
    const DWORD edit = kCalloutPropertiesChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_schemeLabel.Create("Color Scheme:", kCalloutPropertiesChild, kCalloutPropertiesAny, this, 1392);
    m_scheme.Create(kCalloutPropertiesChild | WS_TABSTOP | CBS_DROPDOWNLIST, kCalloutPropertiesAny, this, kScheme);
    m_levelButton.Create("Watermark Level:", kCalloutPropertiesChild | WS_TABSTOP, kCalloutPropertiesAny, this, kLevelButton);
    m_level.Create(edit, kCalloutPropertiesAny, this, kLevel);
    // With UDS_SETBUDDYINT the spin writes its number into the edit box, so arrow clicks and
    // typing both reach OnCommand as EN_CHANGE and need one handler.
    m_levelSpin.Create(kCalloutPropertiesChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT, kCalloutPropertiesAny, this,
                       kLevelSpin);
    m_textLabel.Create("Text:", kCalloutPropertiesChild, kCalloutPropertiesAny, this, 1413);
    // ES_WANTRETURN makes Enter start a new line of the callout's text rather than press the
    // default OK button.
    m_text.Create(kCalloutPropertiesChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, kCalloutPropertiesAny, this, kText);
    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_schemeLabel, row, 0);
    layout.Add(&m_scheme, row++, 1, 1, 2);
    layout.Add(&m_levelButton, row, 0);
    layout.Add(&m_level, row, 1);
    layout.Add(&m_levelSpin, row++, 2);
    layout.Add(&m_textLabel, row++, 0, 1, 3);
    layout.Add(&m_text, row, 0, 1, 3);
    layout.SetRowStretch(row, 1);
    m_levelButton.SetMinimumTrackSize(150, 24);
    m_text.SetMinimumTrackSize(300, 80);
}

// Fills the controls from `values` while m_live is still false. Setting an edit's text raises
// EN_CHANGE, and without that flag the handlers would write the controls' contents back into
// `values` during the setup.
BOOL CLabelCalloutPage1::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    const CalloutValues& v = m_owner.values;
    FillLabelSchemeBox(m_scheme);
    SetUpLabelLevelSpin(m_levelSpin, m_level);
    m_level.SetWindowText(LabelNumberText(v.common.watermarkLevel));
    m_text.SetWindowText(LabelTextToEdit(v.text).c_str());
    m_scheme.SetCurSel(SchemeComboRow(v.common.colorScheme));
    // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly to enable or disable the
    // level controls for the scheme at hand.
    SchemeChanged();
    m_live = true;
    return TRUE;
}

// Takes the row that TakeLabelSchemeRow returns, not the box's raw selection, as that call is also
// told whether watermarks are allowed. Combo rows and stored schemes are numbered separately, so
// SchemeOfComboRow converts here and SchemeComboRow converts back in OnInitDialog. The store must
// come before the repaints, which read the scheme from `values`.
void CLabelCalloutPage1::SchemeChanged()
{
    CalloutValues& v = m_owner.values;
    const int selection = TakeLabelSchemeRow(m_scheme, v.watermarksAllowed, kCalloutPropertiesCaption);
    v.common.colorScheme = SchemeOfComboRow(selection);
    const BOOL watermark = selection == kComboWatermark;
    m_levelButton.EnableWindow(watermark);
    m_level.EnableWindow(watermark);
    m_levelSpin.EnableWindow(watermark);
    m_owner.RepaintSwatches();
    m_owner.RepaintSample();
}

BOOL CLabelCalloutPage1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CalloutValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kScheme && code == CBN_SELCHANGE) {
        SchemeChanged();
        return TRUE;
    }
    if (id == kLevel && code == EN_CHANGE) {
        if (m_live) {
            v.common.watermarkLevel = LabelEditSigned(m_level);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (id == kText && code == EN_CHANGE) {
        if (m_live) {
            // `values` holds the text in its stored form and the edit box in its own; this undoes
            // the LabelTextToEdit conversion made in OnInitDialog.
            v.text = LabelTextToStored(LabelWindowText(m_text).GetString());
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (id == kLevelButton && code == BN_CLICKED) {
        // Only the edit's text is set here. The EN_CHANGE that follows stores the level and
        // repaints the sample, just as if it had been typed. If nothing was chosen, nothing
        // changes.
        if (const auto chosen = ChooseLabelWatermarkLevel(m_levelButton, this))
            m_level.SetWindowText(LabelNumberText(*chosen));
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- page 2: pen, fill and frame -------------------------------------------

CLabelCalloutPage2::CLabelCalloutPage2(CLabelCalloutDlg& owner)
    : CLabelPropertyPage(381, "Appearance Properties"), m_owner(owner)
{
}

void CLabelCalloutPage2::CreateControls()
{
    m_penSizeButton.Create("Pen Size:", kCalloutPropertiesChild | WS_TABSTOP, kCalloutPropertiesAny, this, kPenSizeButton);
    m_penSize.Create(kCalloutPropertiesChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, kCalloutPropertiesAny, this, kPenSize);
    m_penSizeSpin.Create(kCalloutPropertiesChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT, kCalloutPropertiesAny, this,
                         kPenSizeSpin);
    m_penColorButton.Create("Pen Color:", kCalloutPropertiesChild | WS_TABSTOP, kCalloutPropertiesAny, this, kPenColorButton);
    m_penSwatch.Create("", kCalloutPropertiesChild, kCalloutPropertiesAny, this, kPenSwatch);
    m_fillButton.Create("Fill Color:", kCalloutPropertiesChild | WS_TABSTOP, kCalloutPropertiesAny, this, kFillButton);
    m_fillSwatch.Create("", kCalloutPropertiesChild, kCalloutPropertiesAny, this, kFillSwatch);
    // The order here has to match kCalloutFramePictures and the stored frame styles, because one
    // index picks the button, its picture and, in MarkFrame, the style it stands for.
    const UINT ids[3] = {kFrameNone, kFrameBar, kFrameFull};
    for (int i = 0; i < 3; ++i) {
        m_frames[i].Create("", kCalloutPropertiesChild | WS_TABSTOP | BS_PUSHLIKE, kCalloutPropertiesAny, this, ids[i]);
        m_frames[i].SetMinimumTrackSize(56, 40);
    }
    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_penSizeButton, row, 0);
    layout.Add(&m_penSize, row, 1);
    layout.Add(&m_penSizeSpin, row++, 2);
    layout.Add(&m_penColorButton, row, 0);
    layout.Add(&m_penSwatch, row++, 1, 1, 2);
    layout.Add(&m_fillButton, row, 0);
    layout.Add(&m_fillSwatch, row++, 1, 1, 2);
    layout.Add(&m_frames[0], row, 0);
    layout.Add(&m_frames[1], row, 1);
    layout.Add(&m_frames[2], row++, 2);
    layout.SetRowStretch(row, 1);
    for (CWnd* button : {static_cast<CWnd*>(&m_penSizeButton), static_cast<CWnd*>(&m_penColorButton),
                         static_cast<CWnd*>(&m_fillButton)})
        button->SetMinimumTrackSize(150, 24);
    m_penSwatch.SetMinimumTrackSize(40, 18);
    m_fillSwatch.SetMinimumTrackSize(40, 18);
    // The swatches read `values` each time they paint and keep no colour of their own, so after a
    // change it is enough to invalidate them.
    m_penSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelColourSwatch(dc, client, CalloutPropertiesIsColor(m_owner.values), m_owner.values.common.color);
    };
    m_fillSwatch.paint = [this](CDC& dc, const CRect& client) {
        const CalloutValues& v = m_owner.values;
        PaintLabelFillSwatch(dc, client, v.type.noFill != 0, CalloutPropertiesIsColor(v), v.type.fillColor);
    };
}

BOOL CLabelCalloutPage2::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    m_penSizeButton.SetWindowText(OSPTranslate("Pen Size:"));
    m_penColorButton.SetWindowText(OSPTranslate("Pen Color:"));
    m_fillButton.SetWindowText(OSPTranslate("Fill Color:"));
    for (int i = 0; i < 3; ++i)
        m_frames[i].SetBitmap(kCalloutFramePictures[i], 0x00C0C0C0);
    SetUpLabelPenSizeSpin(m_penSizeSpin, m_penSize);
    m_penSize.SetWindowText(LabelNumberText(static_cast<long>(m_owner.values.common.penSize)));
    // The frame buttons and swatches have no edit text, so they can be set from `values` directly;
    // m_live guards just the pen size box on this page.
    MarkFrame(m_owner.values.type.frameStyle);
    RepaintSwatches();
    m_live = true;
    return TRUE;
}

// Makes the three buttons act as one choice: the button whose index equals the style is marked and
// the others are cleared. A style above 2 leaves all three unmarked.
void CLabelCalloutPage2::MarkFrame(uint32_t style)
{
    for (uint32_t i = 0; i < 3; ++i) {
        m_frames[i].checkFlags = i == style ? 1u : 0u;
        m_frames[i].Invalidate(FALSE);
    }
}

void CLabelCalloutPage2::RepaintSwatches()
{
    // The dialog calls this on every scheme change, which can happen before this page has a
    // window. Nothing is lost by returning, as OnInitDialog calls it again once the controls
    // exist.
    if (GetSafeHwnd() == nullptr)
        return;
    m_penColorButton.EnableWindow(CalloutPropertiesIsColor(m_owner.values));
    m_penSwatch.Invalidate(FALSE);
    m_fillSwatch.Invalidate(FALSE);
}

// Shared state is touched only after a choice was made, so backing out of the chooser keeps the
// old fill.
void CLabelCalloutPage2::ChooseFill()
{
    CalloutValues& v = m_owner.values;
    const auto chosen = ChooseLabelFill(m_fillButton, CalloutPropertiesIsColor(v), v.type.fillColor, this);
    if (!chosen)
        return;
    // The record stores the opposite of what the chooser reports: filled becomes noFill 0, and not
    // filled becomes noFill 1. The colour is stored in both cases.
    v.type.noFill = chosen->filled ? 0 : 1;
    v.type.fillColor = chosen->colour;
    RepaintSwatches();
    m_owner.RepaintSample();
}

BOOL CLabelCalloutPage2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CalloutValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kPenSize && code == EN_CHANGE) {
        if (m_live) {
            v.common.penSize = LabelEditUnsigned(m_penSize);
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    // From here on only button clicks are of interest. The pen size box has to be tested above
    // this line, because its EN_CHANGE would be passed to the base class here.
    if (code != BN_CLICKED)
        return CPropertyPage::OnCommand(wParam, lParam);
    if (id == kPenSizeButton) {
        // As with the watermark level, the new size reaches `values` through the edit's EN_CHANGE.
        if (const auto chosen = ChooseLabelPenSize(m_penSizeButton, this))
            m_penSize.SetWindowText(LabelNumberText(*chosen));
        return TRUE;
    }
    if (id == kPenColorButton) {
        if (const auto chosen = ChooseLabelColour(m_penColorButton, v.common.color, this)) {
            v.common.color = *chosen;
            RepaintSwatches();
            m_owner.RepaintSample();
        }
        return TRUE;
    }
    if (id == kFillButton) {
        ChooseFill();
        return TRUE;
    }
    if (id == kFrameNone || id == kFrameBar || id == kFrameFull) {
        v.type.frameStyle = id == kFrameNone  ? kCalloutFrameNone
                            : id == kFrameBar ? kCalloutFrameBar
                                              : kCalloutFrameFull;
        // The record is set first and the buttons are then marked from it, so what is shown and
        // what is stored cannot differ.
        MarkFrame(v.type.frameStyle);
        m_owner.RepaintSample();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- page 3: justification, text colour, font ------------------------------

CLabelCalloutPage3::CLabelCalloutPage3(CLabelCalloutDlg& owner) : CLabelPropertyPage(382, "Text Properties"), m_owner(owner)
{
}

void CLabelCalloutPage3::CreateControls()
{
    m_justifyLabel.Create("Justify:", kCalloutPropertiesChild, kCalloutPropertiesAny, this, kJustifyLabel);
    m_justify.Create(kCalloutPropertiesChild | WS_TABSTOP | CBS_DROPDOWNLIST, kCalloutPropertiesAny, this, kJustify);
    m_textColorButton.Create("Text Color:", kCalloutPropertiesChild | WS_TABSTOP, kCalloutPropertiesAny, this, kTextColorButton);
    m_textSwatch.Create("", kCalloutPropertiesChild, kCalloutPropertiesAny, this, kTextSwatch);
    m_font.Create("Font", kCalloutPropertiesChild | WS_TABSTOP, kCalloutPropertiesAny, this, kFont);
    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_justifyLabel, row, 0);
    layout.Add(&m_justify, row++, 1);
    layout.Add(&m_textColorButton, row, 0);
    layout.Add(&m_textSwatch, row++, 1);
    layout.Add(&m_font, row++, 0, 1, 2);
    layout.SetRowStretch(row, 1);
    m_textColorButton.SetMinimumTrackSize(150, 24);
    m_textSwatch.SetMinimumTrackSize(40, 18);
    m_textSwatch.paint = [this](CDC& dc, const CRect& client) {
        PaintLabelColourSwatch(dc, client, CalloutPropertiesIsColor(m_owner.values), m_owner.values.type.textColor);
    };
}

// This page needs no m_live flag: it has no edit box, and SetCurSel does not raise the
// CBN_SELCHANGE that OnCommand listens for.
BOOL CLabelCalloutPage3::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    OSPTranslateWindow(this);
    m_textColorButton.SetWindowText(OSPTranslate("Text Color:"));
    m_justifyLabel.SetWindowText(OSPTranslate("Justify:"));
    m_font.SetWindowText(OSPTranslate("Font"));
    m_font.SetBitmap(kCalloutPropertiesFontPicture, 0x00C0C0C0);
    m_justify.ResetContent();
    for (const char* item : {"Left", "Center", "Right"})
        m_justify.AddString(item);
    // The items are added in English and translated in place. Their order must stay Left, Center,
    // Right, as the row number doubles as the stored justify value 0, 1 or 2.
    OSPTranslateComboBox(&m_justify);
    const uint32_t justify = m_owner.values.type.justify;
    m_justify.SetCurSel(justify == 0 ? 0 : justify == 1 ? 1 : 2);
    RepaintSwatches();
    return TRUE;
}

void CLabelCalloutPage3::RepaintSwatches()
{
    if (GetSafeHwnd() == nullptr)
        return;
    m_textColorButton.EnableWindow(CalloutPropertiesIsColor(m_owner.values));
    m_textSwatch.Invalidate(FALSE);
}

BOOL CLabelCalloutPage3::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CalloutValues& v = m_owner.values;
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kJustify && code == CBN_SELCHANGE) {
        const int item = m_justify.GetCurSel();
        v.type.justify = item == 0 ? 0u : item == 1 ? 1u : 2u;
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
    if (id == kFont) {
        // The chooser edits the font inside `values` directly, so there is no result to copy, only
        // a repaint when it reports a change.
        if (ChooseLabelFont(v.type.font, this))
            m_owner.RepaintSample();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- the dialog ------------------------------------------------------------

CLabelCalloutDlg::CLabelCalloutDlg(CWnd* parent) : CDialog(361, parent), m_page1(*this), m_page2(*this), m_page3(*this)
{
    SetTemplateCaption(kCalloutPropertiesCaption);
}

void CLabelCalloutDlg::CreateControls()
{
    // Serves as the parent handed to m_sheet.Create. It is not put in the layout; the sheet itself
    // takes the left column later.
    m_sheetPlace.Create("", WS_CHILD, CRect(0, 0, 420, 260), this, kSheetPlace);
    m_freeze.Create("Freeze Label", kCalloutPropertiesChild | WS_TABSTOP | BS_AUTOCHECKBOX, kCalloutPropertiesAny, this, kFreeze);
    m_sampleTitle.Create("Callout Sample View", kCalloutPropertiesChild | SS_CENTER, kCalloutPropertiesAny, this, kSampleTitle);
    m_sample.Create("", kCalloutPropertiesChild, kCalloutPropertiesAny, this, kSample);
    m_ok.Create("OK", kCalloutPropertiesChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kCalloutPropertiesAny, this, IDOK);
    m_cancel.Create("Cancel", kCalloutPropertiesChild | WS_TABSTOP, kCalloutPropertiesAny, this, IDCANCEL);
    // Kept in a member, unlike the pages' local layouts, because OnInitDialog still has to add the
    // sheet to it.
    m_layout = std::make_unique<CDialogLayout>(this);
    CDialogLayout& layout = *m_layout;
    layout.Add(&m_sampleTitle, 0, 1);
    layout.Add(&m_sample, 1, 1);
    layout.Add(&m_freeze, 2, 1);
    layout.AddButtonRow(3, {&m_ok, &m_cancel});
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(1, 1);
    m_sheetPlace.SetMinimumTrackSize(420, 260);
    m_sample.SetMinimumTrackSize(240, 200);
    m_sample.paint = [this](CDC& dc, const CRect& client) { PaintSample(dc, client); };
}

BOOL CLabelCalloutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(kCalloutPropertiesCaption));
    m_sampleTitle.SetWindowText(OSPTranslate("Callout Sample View"));
    m_freeze.SetWindowText(OSPTranslate("Freeze Label"));
    // Only the low byte of freeze counts, here and when the label is written back: 0x100 shows as
    // unchecked.
    m_freeze.SetCheck((values.common.freeze & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
    m_sampleLabel.SetText(OSPTranslate("Sample\nCallout").GetString());
    m_sheet.AddPage(&m_page1);
    m_sheet.AddPage(&m_page2);
    m_sheet.AddPage(&m_page3);
    // Without the sheet there is nothing to edit, so the dialog ends as cancelled and
    // RunCalloutProperties leaves the label as it was.
    if (!m_sheet.Create(&m_sheetPlace, WS_CHILD | WS_VISIBLE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sheet.TranslateTabs();
    m_sheet.SetActivePage(0);
    m_sheet.SetMinimumTrackSize(420, 260);
    // The sheet fills column 0 across the three rows that hold the title, sample and freeze box in
    // column 1. It can be added only now that it has been created.
    m_layout->Add(&m_sheet, 0, 0, 3, 1);
    RepaintSample();
    return TRUE;
}

// The freeze box is the one setting not stored as it changes. It does not affect the sample, so
// reading it once on OK is enough; the pages' settings are already in `values`.
void CLabelCalloutDlg::OnOK()
{
    values.common.freeze = m_freeze.GetCheck() == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}

// Page 1 is left out as it has no swatches and starts this call itself from SchemeChanged.
void CLabelCalloutDlg::RepaintSwatches()
{
    m_page2.RepaintSwatches();
    m_page3.RepaintSwatches();
}

void CLabelCalloutDlg::RepaintSample()
{
    if (m_sample.GetSafeHwnd() != nullptr)
        m_sample.Invalidate(FALSE);
}

// Copies the current `values` into a label of the dialog's own on every paint, so callers need
// only invalidate the sample and the real label is not touched. Fields are copied singly because
// the sample's position comes from the window, not from the label being edited.
void CLabelCalloutDlg::PaintSample(CDC& dc, const CRect& client)
{
    PaintBuffered(dc, client, [this](CDC& memory, const CRect& area) {
        DrawSampleBackground(memory, area);
        CRect inner = area;
        const int margin = static_cast<int>(area.Height() * 0.1);
        inner.DeflateRect(25, margin);
        LabelCommonRecord& common = m_sampleLabel.Common();
        common.colorScheme = values.common.colorScheme;
        common.watermarkLevel = values.common.watermarkLevel;
        common.color = values.common.color;
        common.penSize = values.common.penSize;
        common.x = inner.left;
        common.y = inner.top;
        LabelCalloutRecord& type = m_sampleLabel.Type();
        m_sampleLabel.SetText(values.text);
        // The limit applies to the sample's copy only; `values` keeps the number it has.
        type.justify = values.type.justify > 2 ? 0 : values.type.justify;
        type.font = values.type.font;
        type.textColor = values.type.textColor;
        type.noFill = values.type.noFill;
        type.fillColor = values.type.fillColor;
        type.frameStyle = values.type.frameStyle;
        // The callout points at the middle of the lower edge. For an area of 240 by 200 at the
        // origin the margin is 20, inner runs from (25, 20) to (215, 180), and the target is (120,
        // 180).
        m_sampleLabel.SetTarget(CPoint(inner.left + inner.Width() / 2, inner.bottom));
        m_sampleLabel.Draw(&memory, 0, 0, 1.0);
    });
}

// Returns TRUE when the label was changed and FALSE on Cancel. The dialog works on copies, so
// cancelling needs no undo.
BOOL RunCalloutProperties(CLabelCallout& label, const COIPImage* image)
{
    CLabelCalloutDlg dialog;
    CalloutValues& v = dialog.values;
    v.common = label.Common();
    v.type = label.Type();
    v.text = label.GetText();
    // Must be set before DoModal, as the first page already consults it while it is being set up.
    v.watermarksAllowed = LabelImageAllowsWatermarks(image);
    if (dialog.DoModal() == IDCANCEL)
        return FALSE;
    LabelCommonRecord& common = label.Common();
    // Only the fields the dialog edits are written back. The position in x and y came along with
    // the copied record but is not among them.
    common.colorScheme = v.common.colorScheme;
    common.watermarkLevel = v.common.watermarkLevel;
    common.penSize = v.common.penSize;
    common.color = v.common.color;
    common.freeze = v.common.freeze & 0xFF;
    LabelCalloutRecord& type = label.Type();
    label.StoreText(v.text);
    type.justify = v.type.justify;
    type.font = v.type.font;
    // The face name is an array of fixed size; a zero in its last place makes sure that reading it
    // as a string ends within the array.
    type.font.lfFaceName[LF_FACESIZE - 1] = '\0';
    type.textColor = v.type.textColor;
    type.noFill = v.type.noFill & 0xFF;
    type.fillColor = v.type.fillColor;
    type.frameStyle = v.type.frameStyle;
    // Comes last so that it works from the fields just stored.
    label.CopyToDefaults();
    return TRUE;
}
