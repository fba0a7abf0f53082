/*
 * Runs a label style dialog that keeps the edited style in `values` and repaints a sample and
 * colour swatches from it. OnInitDialog puts the values into the controls; after that, most
 * changes are written back as their notifications arrive, and OnOK collects the check boxes. The
 * texts given at construction also decide which optional rows exist, and later code asks the same
 * flags before touching those controls. The sample and swatches are static controls that call back
 * into the dialog to paint.
 */
#include "annotations/label_style_dlg.h"

#include "annotations/label_record.h"
#include "annotations/label_scheme_choice.h"
#include "label_property_menus.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A placeholder rectangle for creating the controls; the layout decides where they really go.
const CRect kLabelStyleDlgAny(0, 0, 10, 10);
constexpr DWORD kLabelStyleDlgChild = WS_CHILD | WS_VISIBLE;
constexpr COLORREF kGrey = 0x00C0C0C0;

}  // namespace

// Two flags hold three schemes: `normal` wins over `inverting`, and with neither set the scheme is
// watermark.
uint32_t LabelStyleValues::Scheme() const
{
    return normal ? kLabelSchemeColor : inverting ? kLabelSchemeXor : kLabelSchemeWatermark;
}

// A scheme that is neither colour nor XOR clears both flags, so even an unknown value reads back
// as watermark.
void LabelStyleValues::SetScheme(uint32_t scheme)
{
    normal = scheme == kLabelSchemeColor;
    inverting = scheme == kLabelSchemeXor;
}

void LabelStyleValues::TakeCommon(const LabelCommonRecord& record)
{
    penSize = record.penSize;
    penColor = record.color;
    watermarkLevel = record.watermarkLevel;
    SetScheme(record.colorScheme);
    freeze = static_cast<int>(record.freeze);
}

void LabelStyleValues::GiveCommon(LabelCommonRecord& record) const
{
    record.penSize = penSize;
    record.color = penColor;
    record.watermarkLevel = watermarkLevel;
    record.colorScheme = Scheme();
    // Only the low byte goes into the record: 0x101 is stored as 1. OnInitDialog tests the same
    // byte for the check box.
    record.freeze = static_cast<uint32_t>(freeze) & 0xFFu;
}

// Paints through a memory bitmap of the client's size, so a repaint never flickers.
void PaintBuffered(CDC& target, const CRect& client, const std::function<void(CDC&, const CRect&)>& draw)
{
    CDC memory;
    CBitmap bitmap;
    if (client.IsRectEmpty() || !memory.CreateCompatibleDC(&target) ||
        !bitmap.CreateCompatibleBitmap(&target, client.Width(), client.Height())) {
        // With an empty client, or when the memory context or bitmap cannot be made, the drawing
        // goes straight to the target. It may flicker then, but it still appears.
        draw(target, client);
        return;
    }
    CBitmap* old = memory.SelectObject(&bitmap);
    // The bitmap has its own origin, so the drawing gets a rectangle starting at (0, 0) and BitBlt
    // moves the result to the client's corner. Painters have to use the rectangle they are given.
    draw(memory, CRect(0, 0, client.Width(), client.Height()));
    target.BitBlt(client.left, client.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected,
    // and `bitmap` is destroyed before `memory`.
    memory.SelectObject(old);
}

void DrawCrossedSwatch(CDC& dc, const CRect& client)
{
    dc.FillSolidRect(&client, kGrey);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(client.left + 1, client.top + 1);
    dc.LineTo(client.right - 1, client.bottom - 1);
    dc.MoveTo(client.right - 1, client.top + 1);
    dc.LineTo(client.left + 1, client.bottom - 1);
    // The pen is a local object and must be out of the context before it is destroyed.
    dc.SelectObject(old);
}

// Lays a checkerboard of 5-pixel squares over white, grey where column plus row is even. A height
// of 52 gives (52 + 4) / 5 = 11 rows, made even to 12; a width of 48 gives columns 0 to 9, which
// reach 50. Squares may therefore run past the right and bottom edges and rely on clipping.
void DrawSampleBackground(CDC& dc, const CRect& client)
{
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    int rows = (client.Height() + 4) / 5;
    rows += rows % 2;
    for (int c = 0; c <= client.Width() / 5; ++c)
        for (int r = 0; r < rows; ++r)
            if ((c + r) % 2 == 0)
                dc.FillSolidRect(client.left + c * 5, client.top + r * 5, 5, 5, kGrey);
}

void CLabelPaintedStatic::OnPaint()
{
    // Constructed even when no painter is set, since it validates the update region; without that,
    // WM_PAINT would keep coming back.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (paint)
        paint(dc, client);
}

BOOL CLabelPaintedStatic::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the paint covers the whole client
}

CLabelStyleDlg::CLabelStyleDlg(UINT templateId, const Texts& texts, CWnd* parent)
    : CDialog(templateId, parent), m_texts(texts)
{
    SetTemplateCaption(texts.caption);
}

void CLabelStyleDlg::CreateControls()
{
    const DWORD edit = kLabelStyleDlgChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // UDS_AUTOBUDDY is not among these styles, so a spin has to be given its edit explicitly, as
    // OnInitDialog does for the width.
    const DWORD spin = kLabelStyleDlgChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT;
    m_schemeLabel.Create("Color Scheme:", kLabelStyleDlgChild, kLabelStyleDlgAny, this, kSchemeLabel);
    m_scheme.Create(kLabelStyleDlgChild | WS_TABSTOP | CBS_DROPDOWNLIST, kLabelStyleDlgAny, this, kScheme);
    m_penSizeButton.Create("Pen Size:", kLabelStyleDlgChild | WS_TABSTOP, kLabelStyleDlgAny, this, kPenSizeButton);
    m_penSize.Create(edit | ES_NUMBER, kLabelStyleDlgAny, this, kPenSize);
    m_penSizeSpin.Create(spin, kLabelStyleDlgAny, this, kPenSizeSpin);
    if (m_texts.hasWidth) {
        m_widthLabel.Create("Arrow Width:", kLabelStyleDlgChild, kLabelStyleDlgAny, this, kWidthLabel);
        m_width.Create(edit | ES_NUMBER, kLabelStyleDlgAny, this, kWidth);
        m_widthSpin.Create(spin, kLabelStyleDlgAny, this, kWidthSpin);
    }
    m_levelButton.Create("Watermark Level:", kLabelStyleDlgChild | WS_TABSTOP, kLabelStyleDlgAny, this, kLevelButton);
    // Created without ES_NUMBER, which would refuse the minus sign that levels below zero need.
    m_level.Create(edit, kLabelStyleDlgAny, this, kLevel);
    m_levelSpin.Create(spin, kLabelStyleDlgAny, this, kLevelSpin);
    m_penColorButton.Create("Pen Color:", kLabelStyleDlgChild | WS_TABSTOP, kLabelStyleDlgAny, this, kPenColorButton);
    m_penSwatch.Create("", kLabelStyleDlgChild, kLabelStyleDlgAny, this, kPenSwatch);
    if (m_texts.hasFill) {
        m_fillColorButton.Create("Fill Color:", kLabelStyleDlgChild | WS_TABSTOP, kLabelStyleDlgAny, this, kFillColorButton);
        m_fillSwatch.Create("", kLabelStyleDlgChild, kLabelStyleDlgAny, this, kFillSwatch);
    }
    m_freeze.Create("Freeze Label", kLabelStyleDlgChild | WS_TABSTOP | BS_AUTOCHECKBOX, kLabelStyleDlgAny, this, kFreeze);
    if (m_texts.hasClose)
        m_close.Create("Close Pencil Object", kLabelStyleDlgChild | WS_TABSTOP | BS_AUTOCHECKBOX, kLabelStyleDlgAny, this, kClose);
    m_sampleTitle.Create(m_texts.sampleTitle, kLabelStyleDlgChild, kLabelStyleDlgAny, this, kSampleTitle);
    m_sample.Create("", kLabelStyleDlgChild, kLabelStyleDlgAny, this, kSample);
    m_ok.Create("OK", kLabelStyleDlgChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kLabelStyleDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kLabelStyleDlgChild | WS_TABSTOP, kLabelStyleDlgAny, this, IDCANCEL);

    CDialogLayout layout(this);
    // The last control of a row advances the counter, so an optional row that is left out leaves
    // no gap and the rows after it move up.
    int row = 0;
    layout.Add(&m_schemeLabel, row, 0);
    layout.Add(&m_scheme, row++, 1, 1, 2);
    layout.Add(&m_penSizeButton, row, 0);
    layout.Add(&m_penSize, row, 1);
    layout.Add(&m_penSizeSpin, row++, 2);
    if (m_texts.hasWidth) {
        layout.Add(&m_widthLabel, row, 0);
        layout.Add(&m_width, row, 1);
        layout.Add(&m_widthSpin, row++, 2);
    }
    layout.Add(&m_levelButton, row, 0);
    layout.Add(&m_level, row, 1);
    layout.Add(&m_levelSpin, row++, 2);
    layout.Add(&m_penColorButton, row, 0);
    layout.Add(&m_penSwatch, row++, 1, 1, 2);
    if (m_texts.hasFill) {
        layout.Add(&m_fillColorButton, row, 0);
        layout.Add(&m_fillSwatch, row++, 1, 1, 2);
    }
    // The row is passed by reference. An override that adds controls must leave it at the next
    // free row, or the freeze box lands on top of them.
    CreateExtraControls(layout, row);
    layout.Add(&m_freeze, row++, 0, 1, 3);
    if (m_texts.hasClose)
        layout.Add(&m_close, row++, 0, 1, 3);
    layout.SetRowStretch(row, 1);
    layout.Add(&m_sampleTitle, 0, 3);
    // The sample starts beside row 1 and spans `row` rows. Without optional or extra rows, the
    // freeze box is in row 4 and `row` is 5, so the sample covers rows 1 to 5, including the
    // stretching row 5, and the buttons follow in row 6.
    layout.Add(&m_sample, 1, 3, row, 1);
    layout.SetColumnStretch(3, 1);
    layout.AddButtonRow(row + 1, {&m_ok, &m_cancel});
    m_sample.SetMinimumTrackSize(200, 160);
    for (CWnd* button : {static_cast<CWnd*>(&m_penSizeButton), static_cast<CWnd*>(&m_levelButton),
                         static_cast<CWnd*>(&m_penColorButton)})
        button->SetMinimumTrackSize(150, 24);
    if (m_texts.hasFill)
        m_fillColorButton.SetMinimumTrackSize(150, 24);
    m_penSwatch.SetMinimumTrackSize(40, 18);
    if (m_texts.hasFill)
        m_fillSwatch.SetMinimumTrackSize(40, 18);

    // The painters hold `this`, which works because the static controls are members and do not
    // outlive the dialog.
    m_sample.paint = [this](CDC& dc, const CRect& client) { PaintSample(dc, client); };
    m_penSwatch.paint = [this](CDC& dc, const CRect& client) { PaintPenSwatch(dc, client); };
    m_fillSwatch.paint = [this](CDC& dc, const CRect& client) { PaintFillSwatch(dc, client); };
}

void CLabelStyleDlg::CreateExtraControls(CDialogLayout&, int&) {}

BOOL CLabelStyleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(m_texts.caption));
    m_sampleTitle.SetWindowText(OSPTranslate(m_texts.sampleTitle));
    m_freeze.SetWindowText(OSPTranslate("Freeze Label"));
    m_penSizeButton.SetWindowText(OSPTranslate("Pen Size:"));
    m_schemeLabel.SetWindowText(OSPTranslate("Color Scheme:"));
    m_levelButton.SetWindowText(OSPTranslate("Watermark Level:"));
    m_penColorButton.SetWindowText(OSPTranslate("Pen Color:"));
    if (m_texts.hasFill)
        m_fillColorButton.SetWindowText(OSPTranslate("Fill Color:"));
    if (m_texts.hasClose) {
        m_close.SetWindowText(OSPTranslate("Close Pencil Object"));
        m_close.SetCheck(values.closed ? BST_CHECKED : BST_UNCHECKED);
    }
    FillLabelSchemeBox(m_scheme);
    SetUpLabelPenSizeSpin(m_penSizeSpin, m_penSize);
    if (m_texts.hasWidth) {
        m_widthLabel.SetWindowText(OSPTranslate("Arrow Width:"));
        m_widthSpin.SetBuddy(&m_width);
        m_widthSpin.SetRange32(1, 1000);
        m_width.SetWindowText(LabelNumberText(static_cast<long>(values.arrowWidth)));
    }
    SetUpLabelLevelSpin(m_levelSpin, m_level);
    m_penSize.SetWindowText(LabelNumberText(static_cast<long>(values.penSize)));
    m_level.SetWindowText(LabelNumberText(values.watermarkLevel));
    m_freeze.SetCheck((values.freeze & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
    m_scheme.SetCurSel(values.normal ? kComboColor : values.inverting ? kComboXor : kComboWatermark);
    // SetCurSel sends no CBN_SELCHANGE, so the dependent controls are brought into line by hand.
    // This also applies the watermark refusal to a style that came in with that scheme.
    SchemeChanged();
    // Filling the edits above raises EN_CHANGE. Until this flag is set, OnCommand ignores those
    // notifications, so that half-prepared controls cannot write into `values`.
    m_live = true;
    return TRUE;
}

// The scheme, numbers and colours are already in `values` by now; the freeze box is read only
// here. Cancelling does not take earlier changes back, so the caller has to go by the dialog's
// result.
void CLabelStyleDlg::OnOK()
{
    values.freeze = m_freeze.GetCheck();
    if (m_texts.hasClose)
        values.closed = m_close.GetCheck() == BST_CHECKED;
    CDialog::OnOK();
}

void CLabelStyleDlg::SchemeChanged()
{
    // The returned row can differ from the one the user chose, since a refused watermark comes
    // back as colour. The flags therefore follow the answer and not the click.
    const int selection = TakeLabelSchemeRow(m_scheme, values.watermarksAllowed, m_texts.caption);
    values.inverting = selection == kComboXor;
    values.normal = selection == kComboColor;
    const BOOL watermark = selection == kComboWatermark;
    // The level counts only for watermarks and the pen colour only under the colour scheme. The
    // fill button is left alone, because a label can be filled or not under the other schemes too.
    m_levelButton.EnableWindow(watermark);
    m_level.EnableWindow(watermark);
    m_levelSpin.EnableWindow(watermark);
    m_penColorButton.EnableWindow(values.normal);
    RedrawStyle();
}

void CLabelStyleDlg::RedrawStyle()
{
    // FALSE skips erasing the background, which the painters cover anyway; erasing first would
    // only add flicker.
    m_sample.Invalidate(FALSE);
    m_penSwatch.Invalidate(FALSE);
    if (m_texts.hasFill)
        m_fillSwatch.Invalidate(FALSE);
}

void CLabelStyleDlg::PaintSample(CDC& dc, const CRect& client)
{
    PaintBuffered(dc, client, [this](CDC& memory, const CRect& area) {
        DrawSampleBackground(memory, area);
        DrawSamples(memory, area);
    });
}

void CLabelStyleDlg::PaintPenSwatch(CDC& dc, const CRect& client) const
{
    PaintLabelColourSwatch(dc, client, values.normal, values.penColor);
}

void CLabelStyleDlg::PaintFillSwatch(CDC& dc, const CRect& client) const
{
    PaintLabelFillSwatch(dc, client, !values.filled, values.normal, values.fillColor);
}

void CLabelStyleDlg::ChooseFill()
{
    const auto chosen = ChooseLabelFill(m_fillColorButton, values.normal, values.fillColor, this);
    // An empty answer means the menu was closed without a choice, which differs from choosing no
    // fill, so both fill values stay.
    if (!chosen)
        return;
    values.filled = chosen->filled ? TRUE : FALSE;
    values.fillColor = chosen->colour;
    RedrawStyle();
}

// Answers TRUE for the notifications it handles itself; the rest, OK and Cancel among them, go on
// to CDialog.
BOOL CLabelStyleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kScheme && code == CBN_SELCHANGE) {
        SchemeChanged();
        return TRUE;
    }
    if (id == kPenSize && code == EN_CHANGE) {
        if (m_live) {
            values.penSize = LabelEditUnsigned(m_penSize);
            RedrawStyle();
        }
        return TRUE;
    }
    if (id == kWidth && code == EN_CHANGE && m_texts.hasWidth) {
        if (m_live) {
            values.arrowWidth = LabelEditUnsigned(m_width);
            RedrawStyle();
        }
        return TRUE;
    }
    if (id == kLevel && code == EN_CHANGE) {
        if (m_live) {
            values.watermarkLevel = LabelEditSigned(m_level);
            RedrawStyle();
        }
        return TRUE;
    }
    if (code == BN_CLICKED) {
        if (id == kPenSizeButton) {
            if (const auto chosen = ChooseLabelPenSize(m_penSizeButton, this))
                m_penSize.SetWindowText(LabelNumberText(*chosen));  // EN_CHANGE takes it
            return TRUE;
        }
        if (id == kLevelButton) {
            // The text alone is set here; the edit's own notification then updates the value, so a
            // chosen level and a typed one take the same path.
            if (const auto chosen = ChooseLabelWatermarkLevel(m_levelButton, this))
                m_level.SetWindowText(LabelNumberText(*chosen));
            return TRUE;
        }
        if (id == kPenColorButton) {
            // No edit stands behind the colour to send a notification, so the value is stored and
            // the repaint requested here.
            if (const auto chosen = ChooseLabelColour(m_penColorButton, values.penColor, this)) {
                values.penColor = *chosen;
                RedrawStyle();
            }
            return TRUE;
        }
        if (id == kFillColorButton && m_texts.hasFill) {
            ChooseFill();
            return TRUE;
        }
        if (id == kClose && m_texts.hasClose) {
            // Read on each click, and not only in OnOK, so that the repainted sample has the
            // current state to go by.
            values.closed = m_close.GetCheck() == BST_CHECKED;
            RedrawStyle();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CLabelStyleDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The style menus' owner-drawn items are measured and drawn first; the
    // drop-down buttons' own records go on to the default handling.
    if (RouteLegacyMenuMessage(message, wParam, lParam, result))
        return TRUE;
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}
