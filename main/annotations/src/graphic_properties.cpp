/*
 * Runs the modal properties dialog for a graphic label, covering its colour scheme, watermark
 * level, drawn size and the picture itself, which can be replaced from the clipboard or a file.
 * RunGraphicProperties loads the dialog's values from the label and writes them back only after
 * OK. Four edit fields show one width and height, as pixels and as percentages of the picture; a
 * change in one recomputes the others, and two flags, m_live and m_writing, keep the program's own
 * writes from triggering that again. The dialog owns a replacement picture until TakePicture hands
 * it over.
 */
#include "annotations/graphic_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "annotations/label_properties.h"
#include "annotations/label_scheme_choice.h"
#include "label_property_menus.h"
#include "annotations/legacy_menu.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "imaging/image_files.h"
#include "platform/global_memory.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/gdi_pen.h"
#include "utility_ui/clipboard.h"
#include "utility_ui/message_box.h"
#include "utility/status_model.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

const CRect kGraphicPropertiesAny(0, 0, 10, 10);
constexpr DWORD kGraphicPropertiesChild = WS_CHILD | WS_VISIBLE;
constexpr const char* kGraphicPropertiesCaption = "Graphic Properties";

// Turns a fraction into percent text with two decimals: 0.5 becomes 50.00. Reading the text back
// loses precision, as one third becomes 33.33 and then 0.3333.
CString Percent(double fraction)
{
    CString text;
    text.Format("%0.2lf", fraction * 100);
    return text;
}

// Drops the fraction and clamps to the range of uint32_t, since converting a double outside that
// range is undefined. 99.9 gives 99, -3 gives 0, 5e9 gives 4294967295, and infinity or NaN gives
// 0.
uint32_t GraphicPropertiesTruncated(double v)
{
    if (!std::isfinite(v) || v < 0)
        return 0;
    return static_cast<uint32_t>(std::min(std::trunc(v), 4294967295.0));
}

}  // namespace

// Both picture pointers start out equal. m_labelPicture stays put and marks the picture the dialog
// does not own, while m_picture moves on to a replacement.
CLabelGraphicDlg::CLabelGraphicDlg(COIPImage* labelPicture, const COIPImage* image, CWnd* parent)
    : CDialog(362, parent), m_labelPicture(labelPicture), m_picture(labelPicture), m_image(image)
{
    SetTemplateCaption(kGraphicPropertiesCaption);
}

CLabelGraphicDlg::~CLabelGraphicDlg()
{
    // Frees a replacement that was loaded but never handed over, as after a cancel. The label's
    // own picture is never deleted here.
    if (!m_taken && m_picture != m_labelPicture)
        delete m_picture;
}

COIPImage* CLabelGraphicDlg::TakePicture()
{
    // From here on the destructor leaves the picture alone, and a replacement belongs to the
    // caller. If none was loaded, the result is the pointer the dialog was given, which may be
    // null.
    m_taken = true;
    return m_picture;
}

void CLabelGraphicDlg::CreateControls()
{
    const DWORD edit = kGraphicPropertiesChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD buddySpin = kGraphicPropertiesChild | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT;
    // The percent spins lack UDS_SETBUDDYINT because the control would write whole numbers over
    // texts such as 12.50. OnNotify changes those fields instead.
    const DWORD plainSpin = kGraphicPropertiesChild | UDS_ARROWKEYS | UDS_ALIGNRIGHT;
    const DWORD check = kGraphicPropertiesChild | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_schemeLabel.Create("Color Scheme:", kGraphicPropertiesChild, kGraphicPropertiesAny, this, 1392);
    m_scheme.Create(kGraphicPropertiesChild | WS_TABSTOP | CBS_DROPDOWNLIST, kGraphicPropertiesAny, this, kScheme);
    m_levelButton.Create("Watermark Level:", kGraphicPropertiesChild | WS_TABSTOP, kGraphicPropertiesAny, this, kLevelButton);
    m_level.Create(edit, kGraphicPropertiesAny, this, kLevel);
    m_levelSpin.Create(buddySpin, kGraphicPropertiesAny, this, kLevelSpin);
    m_colorCorrect.Create("Color Correct", check, kGraphicPropertiesAny, this, kColorCorrect);
    m_freeze.Create("Freeze Label", check, kGraphicPropertiesAny, this, kFreeze);
    m_fromClipboard.Create("Copy Image From Clipboard", kGraphicPropertiesChild | WS_TABSTOP, kGraphicPropertiesAny, this, kFromClipboard);
    m_fromFile.Create("Get Image From File", kGraphicPropertiesChild | WS_TABSTOP, kGraphicPropertiesAny, this, kFromFile);
    m_toClipboard.Create("Copy Image To Clipboard", kGraphicPropertiesChild | WS_TABSTOP, kGraphicPropertiesAny, this, kToClipboard);
    m_widthLabel.Create("Width", kGraphicPropertiesChild, kGraphicPropertiesAny, this, 1458);
    m_heightLabel.Create("Height", kGraphicPropertiesChild, kGraphicPropertiesAny, this, 1459);
    m_percentLabel.Create("Percent:", kGraphicPropertiesChild, kGraphicPropertiesAny, this, 1460);
    m_widthPercent.Create(edit, kGraphicPropertiesAny, this, kWidthPercent);
    m_widthPercentSpin.Create(plainSpin, kGraphicPropertiesAny, this, kWidthPercentSpin);
    m_heightPercent.Create(edit, kGraphicPropertiesAny, this, kHeightPercent);
    m_heightPercentSpin.Create(plainSpin, kGraphicPropertiesAny, this, kHeightPercentSpin);
    m_pixelsLabel.Create("Pixels:", kGraphicPropertiesChild, kGraphicPropertiesAny, this, 1461);
    m_widthPixels.Create(edit, kGraphicPropertiesAny, this, kWidthPixels);
    m_widthPixelsSpin.Create(buddySpin, kGraphicPropertiesAny, this, kWidthPixelsSpin);
    m_heightPixels.Create(edit, kGraphicPropertiesAny, this, kHeightPixels);
    m_heightPixelsSpin.Create(buddySpin, kGraphicPropertiesAny, this, kHeightPixelsSpin);
    m_aspect.Create("Maintain Aspect Ratio", check, kGraphicPropertiesAny, this, kAspect);
    m_mergedGroup.Create("Merged Image Will Be:", kGraphicPropertiesChild, kGraphicPropertiesAny, this, kMergedGroup);
    m_merged.Create("", kGraphicPropertiesChild, kGraphicPropertiesAny, this, kMerged);
    m_sampleTitle.Create("Graphic Sample View", kGraphicPropertiesChild, kGraphicPropertiesAny, this, kSampleTitle);
    m_sample.Create("", kGraphicPropertiesChild, kGraphicPropertiesAny, this, kSample);
    m_ok.Create("OK", kGraphicPropertiesChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kGraphicPropertiesAny, this, IDOK);
    m_cancel.Create("Cancel", kGraphicPropertiesChild | WS_TABSTOP, kGraphicPropertiesAny, this, IDCANCEL);

    CDialogLayout layout(this);
    int row = 0;
    layout.Add(&m_schemeLabel, row, 0);
    layout.Add(&m_scheme, row++, 1, 1, 4);
    layout.Add(&m_levelButton, row, 0);
    layout.Add(&m_level, row, 1, 1, 3);
    layout.Add(&m_levelSpin, row++, 4);
    layout.Add(&m_colorCorrect, row++, 0, 1, 5);
    layout.Add(&m_fromClipboard, row++, 0, 1, 5);
    layout.Add(&m_fromFile, row++, 0, 1, 5);
    layout.Add(&m_toClipboard, row++, 0, 1, 5);
    layout.Add(&m_widthLabel, row, 1, 1, 2);
    layout.Add(&m_heightLabel, row++, 3, 1, 2);
    layout.Add(&m_percentLabel, row, 0);
    layout.Add(&m_widthPercent, row, 1);
    layout.Add(&m_widthPercentSpin, row, 2);
    layout.Add(&m_heightPercent, row, 3);
    layout.Add(&m_heightPercentSpin, row++, 4);
    layout.Add(&m_pixelsLabel, row, 0);
    layout.Add(&m_widthPixels, row, 1);
    layout.Add(&m_widthPixelsSpin, row, 2);
    layout.Add(&m_heightPixels, row, 3);
    layout.Add(&m_heightPixelsSpin, row++, 4);
    layout.Add(&m_aspect, row++, 0, 1, 5);
    layout.Add(&m_mergedGroup, row, 0);
    layout.Add(&m_merged, row++, 1, 1, 4);
    layout.Add(&m_freeze, row++, 0, 1, 5);
    layout.SetRowStretch(row, 1);
    layout.Add(&m_sampleTitle, 0, 5);
    // The row counter is 12 here, so the sample spans rows 1 to 12 beside the settings, including
    // the stretching row, and the buttons go into row 13.
    layout.Add(&m_sample, 1, 5, row, 1);
    layout.SetColumnStretch(5, 1);
    layout.AddButtonRow(row + 1, {&m_ok, &m_cancel});
    m_sample.SetMinimumTrackSize(260, 220);
    m_levelButton.SetMinimumTrackSize(150, 24);
    for (CWnd* b : {static_cast<CWnd*>(&m_fromClipboard), static_cast<CWnd*>(&m_fromFile)})
        b->SetMinimumTrackSize(220, 26);
    for (CEdit* e : {&m_widthPercent, &m_heightPercent, &m_widthPixels, &m_heightPixels})
        e->SetMinimumTrackSize(70, 22);
    m_merged.SetMinimumTrackSize(120, 18);
    m_sample.paint = [this](CDC& dc, const CRect& client) { PaintSample(dc, client); };
}

BOOL CLabelGraphicDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowText(OSPTranslate(kGraphicPropertiesCaption));
    FillLabelSchemeBox(m_scheme);
    SetUpLabelLevelSpin(m_levelSpin, m_level);
    m_widthPixelsSpin.SetBuddy(&m_widthPixels);
    m_heightPixelsSpin.SetBuddy(&m_heightPixels);
    m_widthPixelsSpin.SetRange32(1, 10000);
    m_heightPixelsSpin.SetRange32(1, 10000);
    // A minimum below the maximum makes the up arrow report a positive delta, which OnNotify
    // relies on; a new spin control counts the other way. The spin position itself is not used for
    // the percentage.
    m_widthPercentSpin.SetRange32(0, 100000);
    m_heightPercentSpin.SetRange32(0, 100000);
    m_level.SetWindowText(LabelNumberText(values.watermarkLevel));
    // Any scheme other than color or xor is shown as watermark, the same fallback that
    // RunGraphicProperties uses when it stores the scheme.
    m_scheme.SetCurSel(values.scheme == kLabelSchemeColor ? kComboColor
                       : values.scheme == kLabelSchemeXor ? kComboXor
                                                          : kComboWatermark);
    m_colorCorrect.SetCheck(values.colorCorrect ? BST_CHECKED : BST_UNCHECKED);
    m_freeze.SetCheck((values.freeze & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
    m_aspect.SetCheck(m_keepAspect ? BST_CHECKED : BST_UNCHECKED);
    SetSizeFields();
    // Turns the aspect lock on when the two percentages differ by at most 2 points. A 200 by 100
    // picture drawn at 100 by 51 gives 50.00 and 51.00 and is locked; drawn at 100 by 60 it leaves
    // the setting as it was. The fields must already be filled, since they are what is compared.
    if (std::fabs(ReadNumber(m_widthPercent) - ReadNumber(m_heightPercent)) <= 2) {
        m_keepAspect = TRUE;
        m_aspect.SetCheck(BST_CHECKED);
    }
    // Called directly because SetCurSel sends no CBN_SELCHANGE. m_live is set after it, when all
    // fields hold their starting values.
    SchemeChanged();
    m_live = true;
    return TRUE;
}

void CLabelGraphicDlg::SchemeChanged()
{
    const int selection = TakeLabelSchemeRow(m_scheme, values.watermarksAllowed, kGraphicPropertiesCaption);
    values.scheme = SchemeOfComboRow(selection);
    const BOOL watermark = selection == kComboWatermark;
    m_levelButton.EnableWindow(watermark);
    m_level.EnableWindow(watermark);
    m_levelSpin.EnableWindow(watermark);
    // Color correction can be changed only in the color scheme. Its stored value survives a switch
    // to another scheme.
    m_colorCorrect.EnableWindow(selection == kComboColor);
    UpdateMerged();
    m_sample.Invalidate(FALSE);
}

// The text depends on the picture, the scheme and the color correction, so a method that changes
// one of them has to call this after storing the new value.
void CLabelGraphicDlg::UpdateMerged()
{
    m_merged.SetWindowText(OSPTranslate(GraphicMergedFormat(m_image, m_picture, values.scheme, values.colorCorrect)));
}

double CLabelGraphicDlg::ReadNumber(CEdit& edit) const
{
    CString text;
    edit.GetWindowText(text);
    // strtod reads the leading number and ignores the rest: 12x gives 12, and an empty field gives
    // 0. It also accepts words such as inf and nan, which the next line turns into 0.
    const double v = std::strtod(text.GetString(), nullptr);
    return std::isfinite(v) ? v : 0;
}

void CLabelGraphicDlg::SetField(CEdit& edit, const CString& text)
{
    // SetWindowText sends EN_CHANGE before it returns, and SyncSizeFields ignores it while the
    // flag is set. Restoring the previous value instead of false keeps the flag correct if calls
    // are nested.
    const bool was = m_writing;
    m_writing = true;
    edit.SetWindowText(text);
    m_writing = was;
}

void CLabelGraphicDlg::SetPercent(CEdit& edit, double fraction)
{
    SetField(edit, Percent(fraction));
}

void CLabelGraphicDlg::SetSizeFields()
{
    SetField(m_widthPixels, LabelNumberText(static_cast<long>(values.width)));
    SetField(m_heightPixels, LabelNumberText(static_cast<long>(values.height)));
    // Without a picture that has both dimensions there is nothing to divide by, so both
    // percentages show 100.00.
    if (m_picture == nullptr || m_picture->GetWidth() == 0 || m_picture->GetHeight() == 0) {
        SetPercent(m_widthPercent, 1.0);
        SetPercent(m_heightPercent, 1.0);
        return;
    }
    // The cast forces floating point division: 50 of 200 pixels gives 0.25 and the text 25.00,
    // where integer division would give 0.
    SetPercent(m_widthPercent, double(values.width) / m_picture->GetWidth());
    SetPercent(m_heightPercent, double(values.height) / m_picture->GetHeight());
}

// Recomputes the size fields after the user changed one of them. The field being typed in is never
// rewritten, so half-entered text and the caret are left alone.
void CLabelGraphicDlg::SyncSizeFields(Field changed)
{
    if (m_writing || !m_live)
        return;
    const bool picture = m_picture != nullptr && m_picture->GetWidth() != 0 && m_picture->GetHeight() != 0;
    if (changed == Field::WidthPixels || changed == Field::HeightPixels) {
        values.width = GraphicPropertiesTruncated(ReadNumber(m_widthPixels));
        values.height = GraphicPropertiesTruncated(ReadNumber(m_heightPixels));
        if (!picture) {
            SetPercent(m_widthPercent, 1.0);
            SetPercent(m_heightPercent, 1.0);
            return;
        }
        const double w = m_picture->GetWidth();
        const double h = m_picture->GetHeight();
        double rw = values.width / w;
        double rh = values.height / h;
        if (m_keepAspect) {
            // The field being edited leads and the other dimension follows. With a 400 by 300
            // picture, typing a width of 200 gives a ratio of 0.5, a height of 150 and 50.00 in
            // both percent fields.
            if (changed == Field::WidthPixels) {
                // Both percentages are shown from the same ratio, so they stay equal even when the
                // computed height loses a fraction.
                rh = rw;
                values.height = GraphicPropertiesTruncated(h * rw);
                SetField(m_heightPixels, LabelNumberText(static_cast<long>(values.height)));
            } else {
                rw = rh;
                values.width = GraphicPropertiesTruncated(w * rh);
                SetField(m_widthPixels, LabelNumberText(static_cast<long>(values.width)));
            }
        }
        SetPercent(m_widthPercent, rw);
        SetPercent(m_heightPercent, rh);
        return;
    }
    // A percentage has no meaning without a picture to measure, so the pixel size stays as it was.
    if (!picture)
        return;
    // One percent is the least that is applied. An emptied field reads as 0 and counts as 0.01,
    // which makes a 400 pixel wide picture 4 pixels wide while the field itself stays empty.
    double rw = std::max(ReadNumber(m_widthPercent) / 100, 0.01);
    double rh = std::max(ReadNumber(m_heightPercent) / 100, 0.01);
    if (m_keepAspect) {
        if (changed == Field::WidthPercent) {
            rh = rw;
            SetPercent(m_heightPercent, rh);
        } else {
            rw = rh;
            SetPercent(m_widthPercent, rw);
        }
    }
    // The size is derived from the picture and not from the current width and height, so repeated
    // changes do not pile up rounding losses.
    values.width = GraphicPropertiesTruncated(m_picture->GetWidth() * rw);
    values.height = GraphicPropertiesTruncated(m_picture->GetHeight() * rh);
    SetField(m_widthPixels, LabelNumberText(static_cast<long>(values.width)));
    SetField(m_heightPixels, LabelNumberText(static_cast<long>(values.height)));
}

// Takes ownership of the given picture and fits it into the current size. Null means that loading
// failed and keeps the present picture.
void CLabelGraphicDlg::NewPicture(COIPImage* picture)
{
    if (picture == nullptr)
        return;
    // An earlier replacement is freed here, but the label's own picture must survive, because the
    // user can still cancel.
    if (m_picture != m_labelPicture)
        delete m_picture;
    m_picture = picture;
    const double w = picture->GetWidth();
    const double h = picture->GetHeight();
    if (values.width == 0 && values.height == 0) {
        // Nothing drawn to fit into: the picture's own size.
        values.width = picture->GetWidth();
        values.height = picture->GetHeight();
    } else if (w > 0 && h > 0) {
        // The current size acts as a box, and the dimension with the smaller ratio keeps its full
        // extent. For a box of 200 by 100, a picture of 800 by 200 has ratios 0.25 and 0.5 and
        // becomes 200 by 50.
        if (values.width / w < values.height / h)
            values.height = GraphicPropertiesTruncated(values.width / w * h);
        else
            values.width = GraphicPropertiesTruncated(w * values.height / h);
    }
    m_keepAspect = TRUE;
    m_aspect.SetCheck(BST_CHECKED);
    // The size fields are computed from m_picture and the values, so both must be updated before
    // this call.
    SetSizeFields();
    UpdateMerged();
    m_sample.Invalidate(FALSE);
}

void CLabelGraphicDlg::FromClipboard()
{
    // The format is tested first, so when no bitmap is there the clipboard is never opened and
    // needs no closing.
    if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(GetSafeHwnd()))
        return;
    COIPImage* picture = nullptr;
    if (HANDLE block = GetClipboardData(CF_DIB)) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
        if (header != nullptr) {
            // The clipboard keeps ownership of the block, so the image is built while it is locked
            // and the block is then unlocked, not freed.
            picture = OIPImageFromDIBBytes(header, GlobalSize(block));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    NewPicture(picture);
}

void CLabelGraphicDlg::FromFile()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, "All Files (*.*) | *.*||",
                       this);
    if (dialog.DoModal() != IDOK)
        return;
    // The smart pointer frees the image when reading fails or the result is not valid; release
    // passes it on only after success.
    auto picture = std::make_unique<COIPImage>();
    const UINT level = COSPStatus::Global().BeginLevel(OSPTranslate("Reading Image ..."), 1.0, 0);
    CString error;
    const BOOL read = OIPOpenImageFile(picture.get(), dialog.GetPathName(), COSPStatus::GetPositionCallback(level), &error);
    // The status level is closed before the result is examined, so a failed read ends it too.
    COSPStatus::Global().EndLevel(level);
    if (read && picture->IsValid())
        NewPicture(picture.release());
}

void CLabelGraphicDlg::ToClipboard()
{
    if (m_picture == nullptr || !OpenClipboard(GetSafeHwnd()))
        return;
    // Emptying the clipboard also makes this window its owner, which has to happen before data is
    // placed there.
    EmptyClipboard();
    HGLOBAL dib = m_picture->CreateGlobalDIB(nullptr, 0);
    // After a successful SetClipboardData the system owns the memory block. It may be freed here
    // only when the call failed.
    if (dib != nullptr && SetClipboardData(CF_DIB, dib) == nullptr)
        GlobalFree(dib);
    CloseClipboard();
}

void CLabelGraphicDlg::PaintSample(CDC& dc, const CRect& client)
{
    PaintBuffered(dc, client, [this](CDC& memory, const CRect& area) {
        memory.FillSolidRect(&area, RGB(255, 255, 255));
        // Paints a checkerboard of 5 pixel squares. Odd columns start 5 pixels lower and each
        // square is followed by a gap of 5, so grey squares begin at (0,0), (0,10), (5,5), (5,15)
        // and so on.
        for (int x = area.left; x < area.right; x += 5) {
            const int column = (x - area.left) / 5;
            for (int y = area.top + (column % 2) * 5; y < area.bottom; y += 10)
                memory.FillSolidRect(x, y, 5, 5, 0x00808080u);
        }
        if (m_picture == nullptr || m_picture->GetWidth() == 0 || m_picture->GetHeight() == 0) {
            CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
            CPen* old = memory.SelectObject(&pen);
            memory.MoveTo(area.left, area.top);
            memory.LineTo(area.right, area.bottom);
            memory.MoveTo(area.right, area.top);
            memory.LineTo(area.left, area.bottom);
            // The old pen has to be selected again before the local one is destroyed, because GDI
            // does not delete a pen that is still in use by a device context.
            memory.SelectObject(old);
            return;
        }
        const double w = m_picture->GetWidth();
        const double h = m_picture->GetHeight();
        // The smaller ratio lets the whole picture fit. A 520 by 220 picture in a 260 by 220 area
        // is scaled by 0.5 to 260 by 110 and starts 55 pixels down. The width and height being
        // edited play no part in this sample.
        const double scale = std::min(area.Width() / w, area.Height() / h);
        const int drawnWidth = static_cast<int>(w * scale);
        const int drawnHeight = static_cast<int>(h * scale);
        const int left = area.left + (area.Width() - drawnWidth) / 2;
        const int top = area.top + (area.Height() - drawnHeight) / 2;
        const int previous = memory.SetStretchBltMode(HALFTONE);
        m_picture->StretchBlt(&memory, left, top, drawnWidth, drawnHeight, 0, 0, static_cast<int>(w),
                              static_cast<int>(h));
        memory.SetStretchBltMode(previous);
    });
}

void CLabelGraphicDlg::OnOK()
{
    values.freeze = m_freeze.GetCheck() == BST_CHECKED ? 1 : 0;
    values.colorCorrect = m_colorCorrect.GetCheck() == BST_CHECKED;
    // A size of 0 can be typed or result from truncation, so each dimension is raised to at least
    // one pixel before the dialog closes.
    values.width = std::max<uint32_t>(1, values.width);
    values.height = std::max<uint32_t>(1, values.height);
    CDialog::OnOK();
}

void CLabelGraphicDlg::OnCancel()
{
    CDialog::OnCancel();
}

BOOL CLabelGraphicDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kScheme && code == CBN_SELCHANGE) {
        SchemeChanged();
        return TRUE;
    }
    if (code == EN_CHANGE) {
        switch (id) {
        case kLevel:
            if (m_live) {
                values.watermarkLevel = LabelEditSigned(m_level);
            }
            return TRUE;
        // The size fields need no m_live test here, since SyncSizeFields makes it itself.
        case kWidthPixels:
            SyncSizeFields(Field::WidthPixels);
            return TRUE;
        case kHeightPixels:
            SyncSizeFields(Field::HeightPixels);
            return TRUE;
        case kWidthPercent:
            SyncSizeFields(Field::WidthPercent);
            return TRUE;
        case kHeightPercent:
            SyncSizeFields(Field::HeightPercent);
            return TRUE;
        default:
            break;
        }
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kLevelButton: {
            if (const auto chosen = ChooseLabelWatermarkLevel(m_levelButton, this)) {
                values.watermarkLevel = *chosen;
                m_level.SetWindowText(LabelNumberText(*chosen));
            }
            return TRUE;
        }
        case kColorCorrect:
            values.colorCorrect = m_colorCorrect.GetCheck() == BST_CHECKED;
            UpdateMerged();
            return TRUE;
        case kAspect:
            m_keepAspect = m_aspect.GetCheck() == BST_CHECKED;
            // Passing the width makes it the leading dimension when the lock is switched on: a 400
            // by 300 picture drawn at 200 by 200 becomes 200 by 150. When the lock is switched
            // off, the pixel sizes stay.
            SyncSizeFields(Field::WidthPixels);
            return TRUE;
        case kFromClipboard:
            FromClipboard();
            return TRUE;
        case kFromFile:
            FromFile();
            return TRUE;
        case kToClipboard:
            ToClipboard();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CLabelGraphicDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == UDN_DELTAPOS &&
        (header->idFrom == kWidthPercentSpin || header->idFrom == kHeightPercentSpin)) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        CEdit& edit = header->idFrom == kWidthPercentSpin ? m_widthPercent : m_heightPercent;
        // Each click moves the percentage by 5 points whatever the size of the delta, and the next
        // line stops it at 1 percent. From 50.00 it goes to 55.00 or 45.00, and from 3.00
        // downwards to 1.00.
        double value = ReadNumber(edit) / 100 + (change->iDelta > 0 ? 0.05 : -0.05);
        value = std::max(value, 0.01);
        // Written as typed text, so the size fields follow.
        edit.SetWindowText(Percent(value));
        // A nonzero result tells the spin control not to change its own position; the edit text is
        // the only place where the percentage is kept.
        if (result)
            *result = 1;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CLabelGraphicDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Owner-drawn menus send their measure and draw messages to the window that owns them. They
    // are offered to the legacy menu first, and whatever it does not handle goes on to the base
    // class.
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

BOOL RunGraphicProperties(CLabelGraphic& label, const COIPImage* image)
{
    CLabelGraphicDlg dialog(label.GetPicture(), image);
    // A reference, not a copy, so the assignments after DoModal see what the user entered.
    GraphicValues& v = dialog.values;
    const LabelCommonRecord& common = label.Common();
    v.scheme = common.colorScheme;
    v.watermarkLevel = common.watermarkLevel;
    v.watermarksAllowed = LabelImageAllowsWatermarks(image);
    v.colorCorrect = label.Type().colorCorrect != 0;
    v.freeze = static_cast<int>(common.freeze);
    v.width = label.Type().width;
    v.height = label.Type().height;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // The picture must be taken while the dialog still exists, because its destructor deletes a
    // replacement that has not been handed over.
    label.SetPicture(dialog.TakePicture());
    // A label without a picture gets none of the other settings, and the caller is told that
    // nothing was applied.
    if (label.GetPicture() == nullptr)
        return FALSE;
    LabelCommonRecord& record = label.Common();
    record.colorScheme = v.scheme == kLabelSchemeColor ? kLabelSchemeColor
                         : v.scheme == kLabelSchemeXor ? kLabelSchemeXor
                                                       : kLabelSchemeWatermark;
    record.watermarkLevel = v.watermarkLevel;
    record.freeze = static_cast<uint32_t>(v.freeze) & 0xFF;
    label.Type().colorCorrect = v.colorCorrect ? 1 : 0;
    label.Type().width = v.width;
    label.Type().height = v.height;
    // Comes after the new width and height have been stored in the label.
    label.UpdateHandles();
    return TRUE;
}
