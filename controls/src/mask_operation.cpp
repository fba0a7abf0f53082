/*
 * Combines the choice of a mask size and of a factor in one control, built from child controls
 * that are picked by flags at creation. Sizes, factor and range are stored in members, so they can
 * be set before the children exist and are applied when those are made; reading goes to the
 * children themselves. Layout places the existing children from left to right and follows each
 * size or move. What the user changes arrives in OnHScroll or OnCommand and is posted as a message
 * to the window set with SetNotify, which then asks for the values.
 */
#include "controls/mask_operation.h"

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/win_messages.h"
#include "utility_ui/drawing_helpers.h"
#include "utility/text_parsing.h"
#include "utility/translator.h"
#include "utility_ui/window_class.h"

namespace {

constexpr UINT kBitmapId = 100;
constexpr UINT kSizeLabelId = 101;
constexpr UINT kSizeBoxId = 102;
constexpr UINT kFactorLabelId = 103;
constexpr UINT kSliderId = 104;
constexpr UINT kValueLabelId = 105;
constexpr DWORD kAutoTicks = 0x0001;  // TBS_AUTOTICKS

// Packs a size into one item value, width in the low 16 bits and height above: 5x7 gives 7 * 65536
// + 5 = 458757. GetMaskSize unpacks it the same way, so both sides must stay below 65536.
DWORD_PTR SizeData(int width, int height)
{
    return (static_cast<DWORD_PTR>(static_cast<DWORD>(height)) << 16) | (static_cast<DWORD>(width) & 0xFFFF);
}

// The children are created with this rectangle and get their real places from Layout.
const CRect kPlaceholder(0, 0, 10, 10);

}  // namespace

COCTRLPMaskOperation::COCTRLPMaskOperation()
{
    ResetMaskSizes();
}

COCTRLPMaskOperation::~COCTRLPMaskOperation()
{
    DestroyChildren();
}

// Restores the ten odd square sizes from 3x3 to 21x21. In the constructor there is no size box
// yet, so this just fills the vector.
void COCTRLPMaskOperation::ResetMaskSizes()
{
    m_maskSizes.clear();
    for (int n = 3; n <= 21; n += 2)
        m_maskSizes.emplace_back(n, n);
    FillMaskSizeList();
}

// An empty list is replaced by the standard sizes, but only once there is a size box to fill.
void COCTRLPMaskOperation::SetMaskSizes(const std::vector<CSize>& sizes)
{
    m_maskSizes = sizes;
    FillMaskSizeList();
}

BOOL COCTRLPMaskOperation::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, DWORD style,
                                  DWORD exStyle, DWORD flags)
{
    // A second call leaves the existing window and its children as they are and reports success.
    if (GetSafeHwnd())
        return TRUE;
    if (!OWPRegisterWindowClass("OCTRLPMaskOperation", CS_OWNDC | CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr))
        return FALSE;
    if (!CreateEx(exStyle, "OCTRLPMaskOperation", "", style, CRect(left, top, right, bottom), parent, id))
        return FALSE;
    CreateChildren(flags);
    Layout();
    return TRUE;
}

// Takes position and size from a control of the parent, converted from screen to the parent's
// client coordinates. That control is neither hidden nor destroyed here.
BOOL COCTRLPMaskOperation::CreateAtControl(int controlId, CWnd* parent, UINT id, DWORD style, DWORD exStyle,
                                           DWORD flags)
{
    CWnd* placeholder = parent ? parent->GetDlgItem(controlId) : nullptr;
    if (!placeholder)
        return FALSE;
    CRect r;
    placeholder->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return Create(r.left, r.top, r.right, r.bottom, parent, id, style, exStyle, flags);
}

// Makes either a caption (translated and centred) or, with value set, an empty left-aligned label
// that UpdateFactorValueLabel fills later. Null on failure: the other methods test the pointer and
// go on without the label.
std::unique_ptr<COCTRLPColorStatic> COCTRLPMaskOperation::MakeLabel(const char* text, UINT id, bool value)
{
    auto label = std::make_unique<COCTRLPColorStatic>();
    if (!label->Create("", WS_CHILD | WS_VISIBLE, kPlaceholder, this, id))
        return nullptr;
    label->SetColorAndWeight(RGB(0, 0, 128), value);
    if (value) {
        label->SetLeftAlign();
    } else {
        label->SetTextNow(OSPTranslate(text));
        label->SetCenter(TRUE);
    }
    label->SetVerticalCenter(TRUE);
    return label;
}

void COCTRLPMaskOperation::CreateSizeBox()
{
    auto box = std::make_unique<CComboBox>();
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | (m_editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (!box->Create(style, CRect(0, 0, 10, 200), this, kSizeBoxId))
        return;
    // The member is set before the two calls below because both work through it. Filling selects
    // the first size, so the stored size has to be shown afterwards.
    m_sizeBox = std::move(box);
    FillMaskSizeList();
    ShowMaskSize();
}

void COCTRLPMaskOperation::CreateChildren(DWORD flags)
{
    if (flags & OCTRLP_MASK_SIZE_LABEL)
        m_sizeLabel = MakeLabel(m_maskSizeLabelText, kSizeLabelId, false);
    if (flags & OCTRLP_MASK_SIZE_BOX)
        CreateSizeBox();
    if (flags & OCTRLP_MASK_FACTOR_LABEL)
        m_factorLabel = MakeLabel(m_factorLabelText, kFactorLabelId, false);
    if (flags & OCTRLP_MASK_FACTOR_SLIDER) {
        auto slider = std::make_unique<CSliderCtrl>();
        // Layout reads this height back from the window and keeps it, so it is the slider's final
        // height.
        const int height = OSPInchesToPixels(0.3, this, FALSE);
        if (slider->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | kAutoTicks, CRect(0, 0, 10, height), this, kSliderId)) {
            // The range comes before the position, since a slider limits its position to the range
            // in force at that moment.
            slider->SetRange(m_factorMinimum, m_factorMaximum, TRUE);
            slider->SetPos(m_factor);
            slider->SetTicFreq(GetTickFrequency());
            m_slider = std::move(slider);
        }
    }
    if (flags & OCTRLP_MASK_FACTOR_VALUE)
        m_valueLabel = MakeLabel("", kValueLabelId, true);
}

void COCTRLPMaskOperation::CreateBitmap()
{
    if (m_bitmap)
        return;
    auto bitmap = std::make_unique<COCTRLPBitmap>();
    if (bitmap->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kPlaceholder, this, kBitmapId))
        m_bitmap = std::move(bitmap);
}

void COCTRLPMaskOperation::SetBitmapById(UINT resourceId, COLORREF transparent)
{
    // The bitmap control is made on first use and needs this window as its parent. The new picture
    // can have another width, so Layout moves the children to its right.
    CreateBitmap();
    if (!m_bitmap)
        return;
    m_bitmap->SetBitmap(resourceId, transparent);
    m_bitmap->SetAlignment(0x10001);
    m_bitmap->SetBackground(&m_background);
    Layout();
}

void COCTRLPMaskOperation::SetBitmapByName(const char* name, COLORREF transparent)
{
    // This system's bitmap resources are numbered: "#123" names number 123.
    if (!name || name[0] != '#')
        return;
    SetBitmapById(static_cast<UINT>(std::strtoul(name + 1, nullptr, 10)), transparent);
}

BOOL COCTRLPMaskOperation::EnableControl(BOOL enable)
{
    if (GetSafeHwnd()) {
        EnableWindow(enable);
        // EnableWindow leads to OnEnable only when the state changes. The direct call brings the
        // children into line even if this window already had the wanted state.
        EnableChildren(enable);
        Invalidate(FALSE);
    }
    return TRUE;
}

void COCTRLPMaskOperation::EnableChildren(BOOL enable)
{
    if (m_bitmap)
        m_bitmap->Enable(enable);
    if (m_sizeLabel)
        m_sizeLabel->EnableControl(enable);
    if (m_factorLabel)
        m_factorLabel->EnableControl(enable);
    if (m_valueLabel)
        m_valueLabel->EnableControl(enable);
    if (m_sizeBox && m_sizeBox->GetSafeHwnd())
        m_sizeBox->EnableWindow(enable);
    if (m_slider && m_slider->GetSafeHwnd())
        m_slider->EnableWindow(enable);
}

// Destroys the child windows before their objects and leaves null pointers. A second call finds
// nothing to do, which matters because both DestroyWindow and the destructor come here.
void COCTRLPMaskOperation::DestroyChildren()
{
    auto destroy = [](auto& child) {
        if (child && child->GetSafeHwnd())
            child->DestroyWindow();
        child.reset();
    };
    destroy(m_bitmap);
    destroy(m_sizeLabel);
    destroy(m_sizeBox);
    destroy(m_factorLabel);
    destroy(m_slider);
    destroy(m_valueLabel);
}

BOOL COCTRLPMaskOperation::DestroyWindow()
{
    DestroyChildren();
    return CWnd::DestroyWindow();
}

// The window is not owned, and PostChange looks into it, so its object must stay alive until
// another window or null is set.
void COCTRLPMaskOperation::SetNotify(CWnd* window, UINT message)
{
    m_notifyWindow = window;
    m_notifyMessage = message;
}

// The message is posted, not sent: the receiver runs after the current handling is over and
// fetches the values with GetMaskSize and GetFactor. The handle in LPARAM tells it which control
// changed.
void COCTRLPMaskOperation::PostChange()
{
    if (m_notifyWindow && m_notifyMessage && m_notifyWindow->GetSafeHwnd())
        m_notifyWindow->PostMessage(m_notifyMessage, 0, reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void COCTRLPMaskOperation::FillMaskSizeList()
{
    if (!m_sizeBox || !m_sizeBox->GetSafeHwnd())
        return;
    if (m_maskSizes.empty()) {
        // ResetMaskSizes stores the ten standard sizes and calls this method again. The list is no
        // longer empty then, so the recursion ends after one round and this call must not fill the
        // box a second time.
        ResetMaskSizes();
        return;
    }
    m_sizeBox->ResetContent();
    for (const CSize& size : m_maskSizes) {
        CString text;
        text.Format("%ldx%ld", static_cast<long>(size.cx), static_cast<long>(size.cy));
        const int index = m_sizeBox->AddString(text);
        // The packed size goes to the index that AddString returned, so text and data stay
        // together wherever the box puts the item.
        m_sizeBox->SetItemData(index, SizeData(size.cx, size.cy));
    }
    m_sizeBox->SetCurSel(0);
}

// The size is stored even without a box, and CreateSizeBox shows it later.
void COCTRLPMaskOperation::SetMaskSize(int width, int height)
{
    m_maskWidth = width;
    m_maskHeight = height;
    ShowMaskSize();
}

void COCTRLPMaskOperation::ShowMaskSize()
{
    if (!m_sizeBox || !m_sizeBox->GetSafeHwnd())
        return;
    // An editable box shows any size as text. A fixed list can only select an item: the one with
    // the same packed size or, if there is none, the first.
    if (m_editable) {
        CString text;
        text.Format("%lux%lu", static_cast<unsigned long>(m_maskWidth), static_cast<unsigned long>(m_maskHeight));
        m_sizeBox->SetWindowText(text);
        return;
    }
    const DWORD_PTR wanted = SizeData(m_maskWidth, m_maskHeight);
    for (int i = 0; i < m_sizeBox->GetCount(); ++i) {
        if (m_sizeBox->GetItemData(i) == wanted) {
            m_sizeBox->SetCurSel(i);
            return;
        }
    }
    m_sizeBox->SetCurSel(0);
}

// Reads what the box shows, not the stored members. An editable box gives the default if its text
// cannot be parsed or means 0x0. A missing box or a list without a selection also gives the
// default, but defaultUsed becomes TRUE only for an existing editable box.
CSize COCTRLPMaskOperation::GetMaskSize(int* width, int* height, int defaultWidth, int defaultHeight,
                                        BOOL* defaultUsed)
{
    if (defaultUsed)
        *defaultUsed = FALSE;
    CSize size(defaultWidth, defaultHeight);
    bool usedDefault = true;
    if (m_sizeBox && m_sizeBox->GetSafeHwnd()) {
        if (m_editable) {
            CString text;
            m_sizeBox->GetWindowText(text);
            int32_t w = 0, h = 0;
            if (!OSPParseSize(text, w, h))
                w = h = 0;
            if (w != 0 || h != 0) {
                size = CSize(w, h);
                usedDefault = false;
            }
        } else if (const int index = m_sizeBox->GetCurSel(); index >= 0) {
            // Reverses SizeData: 458757 gives width 5 and height 7.
            const DWORD_PTR data = m_sizeBox->GetItemData(index);
            size = CSize(static_cast<int>(data & 0xFFFF), static_cast<int>((data >> 16) & 0xFFFF));
            usedDefault = false;
        }
    }
    if (usedDefault && defaultUsed && m_sizeBox && m_sizeBox->GetSafeHwnd() && m_editable)
        *defaultUsed = TRUE;
    if (width)
        *width = size.cx;
    if (height)
        *height = size.cy;
    return size;
}

void COCTRLPMaskOperation::SetMaskSizeEditable(BOOL editable)
{
    if ((editable != FALSE) == m_editable)
        return;
    m_editable = editable != FALSE;
    if (m_sizeBox) {
        if (m_sizeBox->GetSafeHwnd())
            m_sizeBox->DestroyWindow();
        // The style of a combo box is fixed when it is created, so the box is made anew. It starts
        // from the stored mask size, and Layout gives it its place and the enabled state.
        m_sizeBox.reset();
        CreateSizeBox();
        Layout();
    }
}

int COCTRLPMaskOperation::GetTickFrequency() const
{
    // Aims at about 20 ticks: a range of 0 to 100 gives one every 5. For 0 to 10 the division
    // gives 0, which is raised to 1.
    return std::max(1, (m_factorMaximum - m_factorMinimum) / 20);
}

int COCTRLPMaskOperation::GetFactor(int defaultValue) const
{
    return m_slider && m_slider->GetSafeHwnd() ? m_slider->GetPos() : defaultValue;
}

// Stores the value for a slider made later and moves an existing one. No change message is posted;
// that is left to actions of the user.
void COCTRLPMaskOperation::SetFactor(int value)
{
    m_factor = value;
    if (m_slider && m_slider->GetSafeHwnd()) {
        m_slider->SetPos(value);
        UpdateFactorValueLabel();
    }
}

void COCTRLPMaskOperation::SetFactorRange(int minimum, int maximum)
{
    m_factorMinimum = minimum;
    m_factorMaximum = maximum;
    if (m_slider && m_slider->GetSafeHwnd()) {
        m_slider->SetRange(minimum, maximum, TRUE);
        m_slider->SetTicFreq(GetTickFrequency());
        // A narrower range can push the slider's position to its new limit, so the shown number is
        // read again.
        UpdateFactorValueLabel();
    }
}

void COCTRLPMaskOperation::UpdateFactorValueLabel()
{
    if (!m_valueLabel || !m_valueLabel->GetSafeHwnd())
        return;
    CString text;
    text.Format("%ld", static_cast<long>(GetFactor(0)));
    m_valueLabel->SetTextNow(text);
}

// Goes from left to right with x as the next free position, skipping children that do not exist.
// The value label is tied to the right edge and the slider gets what is left between. In a client
// area 400 wide with a value label of 40, the label starts at 360 and the slider ends at 355; if x
// has reached 150, the slider is 205 wide.
void COCTRLPMaskOperation::Layout()
{
    if (!GetSafeHwnd())
        return;
    EnableChildren(IsWindowEnabled());
    CRect client;
    GetClientRect(&client);
    const int height = client.Height();
    int x = 0;
    auto place = [](CWnd* child, int left, int top, int width, int h) {
        child->SetWindowPos(nullptr, left, top, width, h, SWP_NOZORDER);
    };
    if (m_bitmap && m_bitmap->GetSafeHwnd()) {
        const int w = m_bitmap->GetBitmapSize().cx;
        // Without a picture the bitmap control shrinks to nothing, and just the gap of 5 pixels
        // stays.
        const int placed = w ? w + 4 : 0;
        place(m_bitmap.get(), x, 0, placed, w ? height : 0);
        x += placed + 5;
    }
    auto labelWidth = [](COCTRLPColorStatic* label) { return label->GetTextSize(FALSE, "Wy").cx + 4; };
    if (m_sizeLabel && m_sizeLabel->GetSafeHwnd()) {
        const int w = labelWidth(m_sizeLabel.get());
        place(m_sizeLabel.get(), x, 0, w, height);
        x += w + 5;
    }
    if (m_sizeBox && m_sizeBox->GetSafeHwnd()) {
        const int w = OSPInchesToPixels(0.75, this, TRUE) + 4;
        CRect current;
        m_sizeBox->GetWindowRect(&current);
        const int h = current.Height();
        // The height given to a combo box includes its open list, hence the 3 inches on top.
        // GetWindowRect reports the closed height, so the box does not grow with each layout.
        place(m_sizeBox.get(), x, (height - h) / 2, w, h + OSPInchesToPixels(3.0, this, FALSE));
        x += w + 10;
    }
    if (m_factorLabel && m_factorLabel->GetSafeHwnd()) {
        const int w = labelWidth(m_factorLabel.get());
        place(m_factorLabel.get(), x, 0, w, height);
        x += w + 5;
    }
    int sliderRight = client.right;
    if (m_valueLabel && m_valueLabel->GetSafeHwnd()) {
        const int w = m_valueLabel->MeasureText("WWWW").cx + 4;
        place(m_valueLabel.get(), client.right - w, 0, w, height);
        sliderRight = client.right - w - 5;
    }
    if (m_slider && m_slider->GetSafeHwnd()) {
        CRect current;
        m_slider->GetWindowRect(&current);
        const int h = current.Height();
        // In a narrow window the children on the left can reach past sliderRight; the width then
        // stays at 0 instead of going negative.
        place(m_slider.get(), x, (height - h) / 2, std::max(0, sliderRight - x), h);
    }
    UpdateFactorValueLabel();
}

void COCTRLPMaskOperation::OnPaint()
{
    CPaintDC dc(this);
    COCTRLPOffscreenDC offscreen(&dc, this);
    if (!offscreen.IsReady())
        return;
    // Only the background is painted here; the children paint themselves.
    m_background.DrawClipBox(this, offscreen.Memory());
}

BOOL COCTRLPMaskOperation::OnEraseBkgnd(CDC*)
{
    Invalidate(FALSE);
    return TRUE;
}

void COCTRLPMaskOperation::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout();
}

void COCTRLPMaskOperation::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    Layout();
}

void COCTRLPMaskOperation::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    // Disabling a window blocks input to its children but does not make them look disabled, so the
    // state is passed on to them.
    EnableChildren(enable);
    Invalidate(FALSE);
}

void COCTRLPMaskOperation::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (status != 0 && status != 6)
        Invalidate(FALSE);
}

void COCTRLPMaskOperation::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    CWnd::OnHScroll(code, position, bar);
    // The label is brought up to date before the message goes out, so the number shown already
    // matches the value the receiver will read.
    UpdateFactorValueLabel();
    PostChange();
}

BOOL COCTRLPMaskOperation::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // When CBN_SELCHANGE arrives, the text of an editable box is still the old one. As PostChange
    // only posts, the receiver calls GetMaskSize after the box has taken over the new text.
    if (LOWORD(wParam) == kSizeBoxId && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_EDITCHANGE)) {
        PostChange();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}
