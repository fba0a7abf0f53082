/*
 * Runs the modal editor for a text label. RunTextProperties copies the label into the dialog's
 * values, and copies them back only after OK, so cancelling leaves the label as it was. While the
 * dialog is open, most handlers write straight into values and invalidate the sample and swatches,
 * which paint from values. The text and the freeze box are read in OnOK. Line breaks are converted
 * on the way in and out, because the label keeps CR LF pairs and the edit control is given plain
 * LF.
 */
#include "annotations/label_text_dlg.h"

#include "annotations/label_properties.h"
#include "annotations/label_scheme_choice.h"
#include "label_property_menus.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/font_dialog.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A placeholder: controls are created with this rectangle and then handed to the layout in
// CreateControls.
const CRect kLabelTextDlgAny(0, 0, 10, 10);
constexpr DWORD kLabelTextDlgChild = WS_CHILD | WS_VISIBLE;
constexpr const char* kLabelTextDlgCaption = "Text Properties";

}  // namespace

// Turns a CR LF pair, a lone CR and a lone LF each into one CR LF, so "a\nb\r\nc" becomes
// "a\r\nb\r\nc". Text already in stored form passes through unchanged.
std::string LabelTextToStored(const std::string& edited)
{
    std::string out;
    for (size_t i = 0; i < edited.size(); ++i) {
        const char c = edited[i];
        if (c == '\r') {
            // Skips the LF of a pair, which would otherwise be seen on the next pass and add a
            // second line break.
            if (i + 1 < edited.size() && edited[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" while a lone CR is kept.
// LabelTextToStored puts the pairs back.
std::string LabelTextToEdit(const std::string& stored)
{
    std::string out;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
            continue;
        out += stored[i];
    }
    return out;
}

CLabelTextDlg::CLabelTextDlg(CWnd* parent) : CDialog(374, parent)
{
    SetTemplateCaption(kLabelTextDlgCaption);
}

void CLabelTextDlg::CreateControls()
{
    const DWORD edit = kLabelTextDlgChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // UDS_SETBUDDYINT makes the spin write its position into the level box, and UDS_NOTHOUSANDS
    // keeps separators out of that number, which OnCommand reads back.
    const DWORD spin = kLabelTextDlgChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT;
    // ES_WANTRETURN lets Enter start a new line in the text instead of pressing the default
    // button.
    m_text.Create(kLabelTextDlgChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, kLabelTextDlgAny, this, kText);
    m_schemeLabel.Create("Color Scheme:", kLabelTextDlgChild, kLabelTextDlgAny, this, kSchemeLabel);
    m_scheme.Create(kLabelTextDlgChild | WS_TABSTOP | CBS_DROPDOWNLIST, kLabelTextDlgAny, this, kScheme);
    m_levelButton.Create("Watermark Level:", kLabelTextDlgChild | WS_TABSTOP, kLabelTextDlgAny, this, kLevelButton);
    m_level.Create(edit, kLabelTextDlgAny, this, kLevel);
    m_levelSpin.Create(spin, kLabelTextDlgAny, this, kLevelSpin);
    m_textColorButton.Create("Text Color:", kLabelTextDlgChild | WS_TABSTOP, kLabelTextDlgAny, this, kTextColorButton);
    m_textSwatch.Create("", kLabelTextDlgChild, kLabelTextDlgAny, this, kTextSwatch);
    m_backgroundButton.Create("Background Color:", kLabelTextDlgChild | WS_TABSTOP, kLabelTextDlgAny, this, kBackgroundButton);
    m_backgroundSwatch.Create("", kLabelTextDlgChild, kLabelTextDlgAny, this, kBackgroundSwatch);
    m_justifyLabel.Create("Justify:", kLabelTextDlgChild, kLabelTextDlgAny, this, kJustifyLabel);
    m_justify.Create(kLabelTextDlgChild | WS_TABSTOP | CBS_DROPDOWNLIST, kLabelTextDlgAny, this, kJustify);
    m_font.Create("Font", kLabelTextDlgChild | WS_TABSTOP, kLabelTextDlgAny, this, kFont);
    m_freeze.Create("Freeze Label", kLabelTextDlgChild | WS_TABSTOP | BS_AUTOCHECKBOX, kLabelTextDlgAny, this, kFreeze);
    m_dynamicEdges.Create("Dynamic Edges", kLabelTextDlgChild | WS_TABSTOP | BS_AUTOCHECKBOX, kLabelTextDlgAny, this, kDynamicEdges);
    m_sampleTitle.Create("Text Sample View", kLabelTextDlgChild, kLabelTextDlgAny, this, kSampleTitle);
    m_sample.Create("", kLabelTextDlgChild, kLabelTextDlgAny, this, kSample);
    m_ok.Create("OK", kLabelTextDlgChild | WS_TABSTOP, kLabelTextDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kLabelTextDlgChild | WS_TABSTOP, kLabelTextDlgAny, this, IDCANCEL);

    CDialogLayout layout(this);
    // The row number advances on the last control of each row, so a new row can be inserted
    // without renumbering those below it.
    int row = 0;
    layout.Add(&m_text, row++, 0, 1, 4);
    layout.Add(&m_schemeLabel, row, 0);
    layout.Add(&m_scheme, row++, 1, 1, 2);
    layout.Add(&m_levelButton, row, 0);
    layout.Add(&m_level, row, 1);
    layout.Add(&m_levelSpin, row++, 2);
    layout.Add(&m_textColorButton, row, 0);
    layout.Add(&m_textSwatch, row++, 1, 1, 2);
    layout.Add(&m_backgroundButton, row, 0);
    layout.Add(&m_backgroundSwatch, row++, 1, 1, 2);
    layout.Add(&m_justifyLabel, row, 0);
    layout.Add(&m_justify, row++, 1, 1, 2);
    layout.Add(&m_font, row++, 0);
    layout.Add(&m_freeze, row++, 0, 1, 3);
    layout.Add(&m_dynamicEdges, row++, 0, 1, 3);
    // Here row is 9, one past the last control on the left. This empty row takes the spare height,
    // so the controls stay together at the top.
    layout.SetRowStretch(row, 1);
    layout.Add(&m_sampleTitle, 1, 3);
    // The sample starts in row 2 and spans row - 1, that is 8 rows, which ends at the stretching
    // row 9. It therefore grows with the dialog.
    layout.Add(&m_sample, 2, 3, row - 1, 1);
    layout.SetColumnStretch(3, 1);
    layout.AddButtonRow(row + 1, {&m_ok, &m_cancel});
    m_text.SetMinimumTrackSize(360, 70);
    m_sample.SetMinimumTrackSize(220, 160);
    for (CWnd* button : {static_cast<CWnd*>(&m_levelButton), static_cast<CWnd*>(&m_textColorButton),
                         static_cast<CWnd*>(&m_backgroundButton)})
        button->SetMinimumTrackSize(150, 24);
    m_textSwatch.SetMinimumTrackSize(40, 18);
    m_backgroundSwatch.SetMinimumTrackSize(40, 18);

    // The callbacks capture this and read values at paint time, so invalidating a pane is enough
    // to show a change.
    m_sample.paint = [this](CDC& dc, const CRect& client) { PaintSample(dc, client); };
    m_textSwatch.paint = [this](CDC& dc, const CRect& client) { PaintTextSwatch(dc, client); };
    m_backgroundSwatch.paint = [this](CDC& dc, const CRect& client) { PaintBackgroundSwatch(dc, client); };
}

// Fills the controls from values, then enables live updates. SchemeChanged is called by hand
// because selecting a row in code sends no CBN_SELCHANGE, and it sets which controls are enabled.
BOOL CLabelTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(kLabelTextDlgCaption));
    FillLabelSchemeBox(m_scheme);
    m_justify.ResetContent();
    for (const char* item : {"Left", "Center", "Right"})
        m_justify.AddString(item);
    OSPTranslateComboBox(&m_justify);
    // Without the picture (a program that does not carry it) the caption shows alone.
    m_font.SetBitmap(kFontPicture, 0x00C0C0C0);
    SetUpLabelLevelSpin(m_levelSpin, m_level);
    m_level.SetWindowText(LabelNumberText(values.watermarkLevel));
    m_text.SetWindowText(LabelTextToEdit(values.text).c_str());
    // A scheme that is neither color nor XOR selects the watermark row.
    m_scheme.SetCurSel(values.scheme == kLabelSchemeColor ? kComboColor
                       : values.scheme == kLabelSchemeXor ? kComboXor
                                                          : kComboWatermark);
    m_justify.SetCurSel(values.justify == kLabelJustifyLeft ? 0 : values.justify == kLabelJustifyCenter ? 1 : 2);
    // Only the low byte counts as frozen, so 0x100 shows as unchecked. OnOK writes back plain 0 or
    // 1.
    m_freeze.SetCheck((values.freeze & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
    m_dynamicEdges.SetCheck(values.dynamicEdges ? BST_CHECKED : BST_UNCHECKED);
    SchemeChanged();
    // Set last, because filling the level box raises EN_CHANGE, and handling that during setup
    // would write half-prepared control contents into values.
    m_live = true;
    return TRUE;
}

// Collects what the handlers do not track, namely the text and the freeze box, and must do so
// before the base class closes the dialog. Scheme, level, colors, font and justification are
// already in values.
void CLabelTextDlg::OnOK()
{
    CString text;
    m_text.GetWindowText(text);
    values.text = LabelTextToStored(text.GetString());
    values.freeze = m_freeze.GetCheck() == BST_CHECKED ? 1 : 0;
    values.dynamicEdges = m_dynamicEdges.GetCheck() == BST_CHECKED;
    CDialog::OnOK();
}

// Uses the row returned by TakeLabelSchemeRow rather than reading the box itself, since that call
// also weighs whether watermarks are allowed. The level controls serve only the watermark scheme,
// and the text color only the color scheme. The background button stays enabled because
// transparency matters to Draw in all three schemes.
void CLabelTextDlg::SchemeChanged()
{
    const int selection = TakeLabelSchemeRow(m_scheme, values.watermarksAllowed, kLabelTextDlgCaption);
    values.scheme = SchemeOfComboRow(selection);
    const BOOL watermark = selection == kComboWatermark;
    m_levelButton.EnableWindow(watermark);
    m_level.EnableWindow(watermark);
    m_levelSpin.EnableWindow(watermark);
    m_textColorButton.EnableWindow(selection == kComboColor);
    Redraw();
}

// Passing FALSE skips erasing the background before painting, which avoids flicker.
void CLabelTextDlg::Redraw()
{
    m_sample.Invalidate(FALSE);
    m_textSwatch.Invalidate(FALSE);
    m_backgroundSwatch.Invalidate(FALSE);
}

// Draws a temporary CLabelText through its normal Draw, so the preview follows the same scheme,
// font and justification rules as a label on an image. A new label starts from the shared
// defaults, hence the explicit assignments for the edited style.
void CLabelTextDlg::PaintSample(CDC& dc, const CRect& client)
{
    PaintBuffered(dc, client, [this](CDC& memory, const CRect& area) {
        DrawSampleBackground(memory, area);
        CRect inset = area;
        // A 220 by 160 pane leaves a box of 170 by 110. When the pane is too small for the
        // margins, the sizes below fall back to 10.
        inset.DeflateRect(25, 25);
        CLabelText sample;
        sample.Common().x = inset.left;
        sample.Common().y = inset.top;
        sample.Type().width = inset.Width() > 0 ? inset.Width() : 10;
        sample.Type().height = inset.Height() > 0 ? inset.Height() : 10;
        sample.Common().colorScheme = values.scheme;
        sample.Common().watermarkLevel = values.watermarkLevel;
        sample.Common().color = values.textColor;
        sample.Type().justify = values.justify;
        sample.Type().font = values.font;
        sample.Type().transparent = values.transparent ? 1 : 0;
        sample.Type().background = values.background;
        // With dynamic edges on, Draw would refit the box to the text and lose the inset width
        // that justification is shown against.
        sample.Type().dynamicEdges = 0;
        sample.SetText(OSPTranslate("Sample String").GetString());
        sample.Draw(&memory, 0, 0, 1.0);
    });
}

void CLabelTextDlg::PaintTextSwatch(CDC& dc, const CRect& client) const
{
    PaintLabelColourSwatch(dc, client, values.scheme == kLabelSchemeColor, values.textColor);
}

void CLabelTextDlg::PaintBackgroundSwatch(CDC& dc, const CRect& client) const
{
    PaintLabelFillSwatch(dc, client, values.transparent, values.scheme == kLabelSchemeColor, values.background);
}

// An empty result means nothing was chosen and leaves values alone. Otherwise both fields are set:
// an unfilled choice makes the label transparent, but its color is stored too.
void CLabelTextDlg::ChooseBackground()
{
    const auto chosen = ChooseLabelFill(m_backgroundButton, values.scheme == kLabelSchemeColor, values.background, this);
    if (!chosen)
        return;
    values.transparent = chosen->filled ? FALSE : TRUE;
    values.background = chosen->colour;
    Redraw();
}

// Only the LOGFONT is taken back from the font dialog; the text color is set through its own
// button.
void CLabelTextDlg::ChooseFont()
{
    CFontDialog dialog(&values.font, CF_SCREENFONTS | CF_EFFECTS, this);
    if (dialog.DoModal() == IDOK) {
        values.font = dialog.GetLogFont();
        Redraw();
    }
}

// The low word of wParam is the control id and the high word its notification code. Anything not
// handled here, including OK and Cancel, goes on to the base class.
BOOL CLabelTextDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kScheme && code == CBN_SELCHANGE) {
        SchemeChanged();
        return TRUE;
    }
    if (id == kJustify && code == CBN_SELCHANGE) {
        // The row index is stored directly as the justify value, so the order of the list must
        // match the kLabelJustify constants. No selection, -1, becomes 0.
        values.justify = static_cast<uint32_t>(std::max(0, m_justify.GetCurSel()));
        Redraw();
        return TRUE;
    }
    if (id == kLevel && code == EN_CHANGE) {
        if (m_live) {
            values.watermarkLevel = LabelEditSigned(m_level);
            Redraw();
        }
        return TRUE;
    }
    if (id == kText && code == EN_CHANGE) {
        Redraw();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        if (id == kLevelButton) {
            if (const auto chosen = ChooseLabelWatermarkLevel(m_levelButton, this)) {
                values.watermarkLevel = *chosen;
                // Setting the text raises EN_CHANGE, which comes back through OnCommand and
                // repaints, so no Redraw is needed here.
                m_level.SetWindowText(LabelNumberText(*chosen));
            }
            return TRUE;
        }
        if (id == kTextColorButton) {
            if (const auto chosen = ChooseLabelColour(m_textColorButton, values.textColor, this)) {
                values.textColor = *chosen;
                Redraw();
            }
            return TRUE;
        }
        if (id == kBackgroundButton) {
            ChooseBackground();
            return TRUE;
        }
        if (id == kFont) {
            ChooseFont();
            return TRUE;
        }
        if (id == kDynamicEdges) {
            values.dynamicEdges = m_dynamicEdges.GetCheck() == BST_CHECKED;
            Redraw();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Windows sends measure and draw requests for owner-drawn menu items to the window owning the
// menu. They are offered to the shared menu object first; those it declines go to the base class.
// The result pointer may be null.
BOOL CLabelTextDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_MEASUREITEM &&
        TheLegacyMenu().MeasureMenuItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))) {
        if (result)
            *result = TRUE;
        return TRUE;
    }
    if (message == WM_DRAWITEM &&
        TheLegacyMenu().DrawMenuItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) {
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// Returns FALSE for any ending other than OK, with the label unchanged. The box position and size
// are not edited here.
BOOL RunTextProperties(CLabelText& label, const COIPImage* image)
{
    CLabelTextDlg dialog;
    LabelTextValues& v = dialog.values;
    const LabelCommonRecord& common = label.Common();
    const LabelTextRecord& type = label.Type();
    v.scheme = common.colorScheme;
    v.watermarkLevel = common.watermarkLevel;
    v.textColor = common.color;
    v.text = type.text;
    v.justify = type.justify;
    v.font = type.font;
    v.transparent = type.transparent != 0;
    v.background = type.background;
    v.dynamicEdges = type.dynamicEdges != 0;
    v.freeze = static_cast<int>(common.freeze);
    v.watermarksAllowed = LabelImageAllowsWatermarks(image);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    LabelCommonRecord& record = label.Common();
    record.colorScheme = v.scheme;
    record.watermarkLevel = v.watermarkLevel;
    record.color = v.textColor;
    // Going through SetText applies the tab expansion, the length limit and the replacement of
    // empty text by a space.
    label.SetText(v.text);
    label.Type().justify = v.justify;
    label.Type().transparent = v.transparent ? 1 : 0;
    label.Type().font = v.font;
    label.Type().font.lfFaceName[LF_FACESIZE - 1] = '\0';
    label.Type().background = v.background;
    record.freeze = static_cast<uint32_t>(v.freeze);
    label.Type().dynamicEdges = v.dynamicEdges ? 1 : 0;
    // Comes last so that the defaults for later labels contain the finished edit.
    label.CopyToDefaults();
    return TRUE;
}
