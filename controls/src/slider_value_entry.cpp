#include "controls/slider_value_entry.h"

#include <cctype>
#include <cstdio>

#include "controls/bitmap_window.h"
#include "controls/color_static.h"
#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/posted_messages.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/text_measure.h"
#include "utility/translator.h"
#include "utility_ui/window_class.h"

namespace {

constexpr COLORREF kPartTextColor = 0x800000;
constexpr double kSliderHeightInches = 0.3;

// Leading decimal digits (an optional sign first); 0 when there are none.
int LeadingNumber(const CString& text)
{
    const char* p = text.GetString();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long value = 0;
    bool any = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        any = true;
        value = value * 10 + (*p++ - '0');
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;  // beyond an int: the slider clamps it anyway
    }
    if (!any)
        return 0;
    return static_cast<int>(negative ? -value : value);
}

std::unique_ptr<COCTRLPColorStatic> MakeStatic(CWnd* parent, const CString& text)
{
    auto part = std::make_unique<COCTRLPColorStatic>();
    if (!part->Create(text, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, 1))
        return nullptr;
    part->textColor = kPartTextColor;
    part->SetCenter(TRUE);
    part->SetVerticalCenter(TRUE);
    return part;
}

}  // namespace

COCTRLPSliderValueEntry::COCTRLPSliderValueEntry()
{
    background.SetColor(GetSysColor(COLOR_BTNFACE));
    MapControl(EN_CHANGE, kValueEditId, [this] { OnValueEditChange(); });
    MapMessage(WM_SYSCOLORCHANGE, [this](WPARAM, LPARAM) -> LRESULT {
        const LRESULT result = Default();
        Invalidate(TRUE);
        return result;
    });
}

COCTRLPSliderValueEntry::~COCTRLPSliderValueEntry() { DestroyWindow(); }

BOOL COCTRLPSliderValueEntry::Create(int left, int top, int right, int bottom, CWnd* parent, UINT id, DWORD style,
                                     DWORD exStyle, UINT parts)
{
    if (GetSafeHwnd())
        return TRUE;
    const LPCTSTR className = RegisterEntryClass();
    if (!CreateEx(exStyle, className, "", style, CRect(left, top, right, bottom), parent, id))
        return FALSE;
    CreateParts(parts);
    Layout();
    return TRUE;
}

LPCTSTR COCTRLPSliderValueEntry::RegisterEntryClass()
{
    return OWPRegisterWindowClass("OCTRLPSliderValueEntry", CS_DBLCLKS | CS_OWNDC, nullptr, nullptr, nullptr, nullptr);
}

DWORD COCTRLPSliderValueEntry::ValueEditStyle() const { return ES_NUMBER; }

int COCTRLPSliderValueEntry::TypedPosition(const CString& text) const { return LeadingNumber(text); }

BOOL COCTRLPSliderValueEntry::CreateInPlace(UINT itemId, CWnd* parent, UINT id, DWORD style, DWORD exStyle,
                                            UINT parts)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(itemId)) : nullptr;
    if (item == nullptr)
        return FALSE;
    CRect rect;
    item->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return Create(rect.left, rect.top, rect.right, rect.bottom, parent, id, style, exStyle, parts);
}

void COCTRLPSliderValueEntry::CreateParts(UINT parts)
{
    if ((parts & kLabel) && !labelStatic)
        labelStatic = MakeStatic(this, OSPTranslate(labelText));
    if ((parts & kSlider) && !slider) {
        auto part = std::make_unique<CSliderCtrl>();
        const int height = OSPInchesToPixels(kSliderHeightInches, this, FALSE);
        if (part->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, height), this, 1)) {
            part->SetRange(minimum, maximum, TRUE);
            part->SetPos(position);
            part->SetTicFreq(TickFrequency());
            slider = std::move(part);
        }
    }
    if ((parts & kValueEdit) && !valueEdit) {
        auto part = std::make_unique<CEdit>();
        if (part->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ValueEditStyle() | ES_CENTER, CRect(0, 0, 0, 0), this,
                         kValueEditId))
            valueEdit = std::move(part);
    }
    if ((parts & kRangeText) && !rangeStatic) {
        rangeStatic = MakeStatic(this, "");
        UpdateRangeText();
    }
}

int COCTRLPSliderValueEntry::TickFrequency() const
{
    const int frequency = (maximum - minimum) / 20;
    return frequency < 1 ? 1 : frequency;
}

BOOL COCTRLPSliderValueEntry::DestroyWindow()
{
    for (CWnd* part : std::initializer_list<CWnd*>{bitmapWindow.get(), labelStatic.get(), slider.get(),
                                                   valueEdit.get(), rangeStatic.get()})
        if (part && part->GetSafeHwnd())
            part->DestroyWindow();
    bitmapWindow.reset();
    labelStatic.reset();
    slider.reset();
    valueEdit.reset();
    rangeStatic.reset();
    return GetSafeHwnd() ? CWnd::DestroyWindow() : FALSE;
}

void COCTRLPSliderValueEntry::SetBitmap(UINT resourceId, COLORREF transparent)
{
    if (!GetSafeHwnd())
        return;
    if (!bitmapWindow) {
        auto part = std::make_unique<COCTRLPBitmap>();
        if (!part->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 1))
            return;
        bitmapWindow = std::move(part);
    }
    bitmapWindow->SetBitmap(resourceId, transparent);
    bitmapWindow->alignment = COCTRLPBitmap::kCentre | COCTRLPBitmap::kMiddle;
    bitmapWindow->SetBackground(&background);
    Layout();
}

void COCTRLPSliderValueEntry::SetNotify(CWnd* window, UINT message)
{
    notifyWindow = window;
    notifyMessage = message;
}

BOOL COCTRLPSliderValueEntry::EnableControl(BOOL enable)
{
    EnableWindow(enable);
    EnableParts(enable);
    if (GetSafeHwnd())
        Invalidate(TRUE);
    return TRUE;
}

void COCTRLPSliderValueEntry::EnableParts(BOOL enable)
{
    for (CWnd* part : std::initializer_list<CWnd*>{bitmapWindow.get(), labelStatic.get(), slider.get(),
                                                   valueEdit.get(), rangeStatic.get()})
        if (part && part->GetSafeHwnd())
            part->EnableWindow(enable == 1);
}

int COCTRLPSliderValueEntry::GetPosition(int fallback) const
{
    return slider && slider->GetSafeHwnd() ? slider->GetPos() : fallback;
}

void COCTRLPSliderValueEntry::SetPosition(int value)
{
    position = value;
    if (slider && slider->GetSafeHwnd()) {
        slider->SetPos(value);
        UpdateValueText();
    }
}

void COCTRLPSliderValueEntry::SetRange(int low, int high)
{
    minimum = low;
    maximum = high;
    if (slider && slider->GetSafeHwnd()) {
        slider->SetRange(minimum, maximum, TRUE);
        slider->SetTicFreq(TickFrequency());
        UpdateValueText();
        UpdateRangeText();
        Layout();
    }
}

void COCTRLPSliderValueEntry::SetLabel(LPCTSTR text)
{
    labelText = text ? text : "";
    if (labelStatic && labelStatic->GetSafeHwnd()) {
        labelStatic->SetWindowText(labelText);
        Layout();
    }
}

void COCTRLPSliderValueEntry::UpdateValueText()
{
    if (!valueEdit || !valueEdit->GetSafeHwnd())
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(GetPosition(0)));
    valueEdit->SetWindowText(text);
}

void COCTRLPSliderValueEntry::UpdateRangeText()
{
    if (!rangeStatic || !rangeStatic->GetSafeHwnd())
        return;
    CString text;
    text.Format(OSPTranslate("%ld to %ld"), static_cast<long>(minimum), static_cast<long>(maximum));
    rangeStatic->SetWindowText(text);
}

void COCTRLPSliderValueEntry::Layout()
{
    if (!GetSafeHwnd())
        return;
    EnableParts(IsWindowEnabled());
    CRect client;
    GetClientRect(&client);
    const int width = client.Width(), height = client.Height();
    int x = 0;
    if (bitmapWindow && bitmapWindow->GetSafeHwnd()) {
        const int pictureWidth = bitmapWindow->image ? bitmapWindow->GetBitmapSize().cx + 4 : 0;
        bitmapWindow->MoveWindow(0, 0, pictureWidth, bitmapWindow->image ? height : 0);
        x = pictureWidth + 5;
    } else {
        x = 5;  // 0 by 0 picture
    }
    if (labelStatic && labelStatic->GetSafeHwnd()) {
        const int labelWidth = labelStatic->GetTextSize(FALSE, "Wy").cx + 4;
        labelStatic->MoveWindow(x, 0, labelWidth, height);
        x += labelWidth + 5;
    }
    int r = width;
    if (rangeStatic && rangeStatic->GetSafeHwnd()) {
        const int rangeWidth = rangeStatic->GetTextSize(FALSE, "Wy").cx + 4;
        rangeStatic->MoveWindow(r - rangeWidth, 0, rangeWidth, height);
        r -= rangeWidth + 5;
    }
    if (valueEdit && valueEdit->GetSafeHwnd()) {
        CFont* font = valueEdit->GetFont();
        const CSize sample = OSPMeasureTextExtentOnScreen(font, "WWWW");
        const int editWidth = sample.cx + 4, editHeight = sample.cy + 11;
        valueEdit->MoveWindow(r - editWidth, (height - editHeight) / 2, editWidth, editHeight);
        r -= editWidth + 5;
    }
    if (slider && slider->GetSafeHwnd()) {
        CRect sliderRect;
        slider->GetWindowRect(&sliderRect);
        const int sliderHeight = sliderRect.Height();
        slider->MoveWindow(x, (height - sliderHeight) / 2, r - x > 0 ? r - x : 0, sliderHeight);
    }
    UpdateValueText();
}

void COCTRLPSliderValueEntry::Notify()
{
    if (notifyWindow && notifyMessage && notifyWindow->GetSafeHwnd())
        notifyWindow->PostMessage(notifyMessage, 0, reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void COCTRLPSliderValueEntry::OnValueEditChange()
{
    if (!valueEdit || !slider || !slider->GetSafeHwnd())
        return;
    CString text;
    valueEdit->GetWindowText(text);
    slider->SetPos(TypedPosition(text));  // the slider keeps it inside its range
    Notify();
}

void COCTRLPSliderValueEntry::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    UpdateValueText();
    Notify();
    CWnd::OnHScroll(code, pos, bar);
}

void COCTRLPSliderValueEntry::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    background.Draw(this, offscreen.Memory(), client);
}

BOOL COCTRLPSliderValueEntry::OnEraseBkgnd(CDC*)
{
    Invalidate(FALSE);
    return TRUE;
}

void COCTRLPSliderValueEntry::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout();
}

void COCTRLPSliderValueEntry::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    Layout();
}

void COCTRLPSliderValueEntry::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    EnableParts(enable);
    Invalidate(TRUE);
}

void COCTRLPSliderValueEntry::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (status != 0)
        Invalidate(TRUE);
}
