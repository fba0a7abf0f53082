/*
 * Implements a slider window composed of a trackbar, an edit box showing the value and an optional
 * caption. The trackbar knows only whole positions; Value and ShowPosition convert them, by a
 * power of ten when decimals are set and otherwise by a step counted from the minimum. WM_CREATE
 * makes the children, and later messages change range, value, decimals, font or caption, with a
 * new layout where widths may change. When the trackbar moves, WM_HSCROLL rewrites the text and
 * then notifies the parent; setting a value by message does not call NotifyChange.
 */
#include "slider.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "Ko/Controls.h"
#include "Ko/Property.h"
#include "Ko/Variant.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "window_calls.h"
#include "window_system.h"

namespace Vu {
namespace {

using qm::platform::WindowResolver;

// The indexes, styles and trackbar messages below have their Win32 values. The child controls
// understand them by number, so they cannot be renumbered.
constexpr int kSliderGwlpWndProc = -4;
constexpr int kSliderGwlpId = -12;
constexpr int kSliderGwlpUserData = -21;
constexpr int kSliderGwlStyle = -16;
constexpr DWORD kClipSiblings = 0x04000000;
constexpr DWORD kClipChildren = 0x02000000;
constexpr DWORD kTrackbarNoTicks = 0x0010;
constexpr DWORD kEditAutoHScroll = 0x0080;
constexpr DWORD kEditReadOnly = 0x0800;
constexpr UINT kTrackbarGetPos = WM_USER;
constexpr UINT kTrackbarSetPos = WM_USER + 5;
constexpr UINT kTrackbarSetRangeMin = WM_USER + 7;
constexpr UINT kTrackbarSetRangeMax = WM_USER + 8;
constexpr UINT kTrackbarSetPageSize = WM_USER + 21;
constexpr int kTrackbarWidth = 150;
constexpr int kEditWidth = 50;
constexpr int kChildHeight = 30;
constexpr int kCaptionTop = 3;

using Window::Default;
using Window::Long;
using Window::Send;
using Window::SetLong;
using Window::WidgetOf;

// The state of one slider; the window and font come from the base. The trackbar itself holds the
// current position, which is read back when needed.
struct Slider : Ko::WindowHandle {
    using WindowHandle::WindowHandle;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The children are null before WM_CREATE and again after WM_DESTROY. The caption is also null
    // while the style has SLS_NOCAPTION.
    HWND trackbar = nullptr;
    HWND edit = nullptr;
    HWND caption = nullptr;
    // Limits in the units of the value, not in trackbar positions.
    float minimum = 0.0f;
    float maximum = 100.0f;
    int decimals = 0;
    // Ten to the power of decimals; used only when decimals is not 0.
    float scale = 1.0f;
    // Value units per trackbar position, used only when decimals is 0. It divides in IntegerRange
    // and ApplySliderValues, so it has to stay at least 1.
    int step = 1;
    char format[16] = "%0.0f";
    char text[32] = "";
};

// Gives null when the window system offers no createWindow. Place and size are provisional until
// LayoutSlider runs, though the edit box keeps its width from here.
HWND SliderChild(HWND parent, const char* className, const char* text, DWORD style, int width)
{
    const auto create = Ko::WindowSystemField(&WindowResolver::createWindow);
    return create ? create(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, kChildHeight, parent,
                           nullptr, nullptr)
                  : nullptr;
}

// Keeps the wheel from moving the trackbar: its Qt widget hears the wheel
// itself, before any message.
class NoWheel final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Wheel; }
};

// The trackbar's filter procedure; its own procedure is in GWLP_USERDATA.
LRESULT TrackbarFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<qm::platform::WindowSystemClass::Procedure>(Long(window, kSliderGwlpUserData));
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased, so the trackbar's own procedure does not paint it.
        return 1;
    case WM_MOUSEWHEEL:
        return 0;
    default:
        return previous ? previous(window, message, wParam, lParam) : Default(window, message, wParam, lParam);
    }
}

int SliderPosition(const Slider& slider)
{
    return static_cast<int>(Send(slider.trackbar, kTrackbarGetPos));
}

// With decimals, positions are the scaled value itself: position 125 at two decimals is 1.25.
// Without, they count steps from the minimum: minimum 10, step 5 and position 3 give 25.
float Value(const Slider& slider)
{
    const int position = SliderPosition(slider);
    if (slider.decimals != 0)
        return static_cast<float>(position) / slider.scale;
    return static_cast<float>(static_cast<int>(static_cast<float>(position * slider.step) + slider.minimum));
}

void ShowText(Slider& slider, const char* text)
{
    // Longer text is cut to 31 characters and the terminator.
    std::snprintf(slider.text, sizeof slider.text, "%s", text);
    Send(slider.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(slider.text));
}

// The text of a trackbar position.
void ShowPosition(Slider& slider, int position)
{
    char text[32];
    // Follows the two cases of Value. The format keeps trailing zeros, so position 150 at two
    // decimals reads 1.50.
    if (slider.decimals != 0)
        std::snprintf(text, sizeof text, slider.format, static_cast<double>(static_cast<float>(position) / slider.scale));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(slider.minimum) + position * slider.step);
    ShowText(slider, text);
}

// The highest position without decimals, in whole steps. From 0 to 100 with step 30 it is 3, so
// the slider ends at 90.
int IntegerRange(const Slider& slider)
{
    return static_cast<int>(slider.maximum - slider.minimum) / slider.step;
}

// Takes over only the fields named in the mask, and nothing when the version is not positive. The
// text is rewritten only along with a value.
void ApplySliderValues(Slider& slider, const Ko::SliderValues& values)
{
    if (values.version <= 0)
        return;
    if (slider.decimals != 0) {
        if (values.mask & Ko::SLVF_MINIMUM) {
            slider.minimum = values.minimum;
            // With decimals the trackbar's range is the scaled range: a minimum of 0.5 at one
            // decimal becomes position 5.
            Send(slider.trackbar, kTrackbarSetRangeMin, TRUE, static_cast<int>(slider.minimum * slider.scale));
        }
        if (values.mask & Ko::SLVF_MAXIMUM) {
            slider.maximum = values.maximum;
            Send(slider.trackbar, kTrackbarSetRangeMax, TRUE, static_cast<int>(slider.maximum * slider.scale));
        }
        if (values.mask & Ko::SLVF_VALUE) {
            // Clamped after the limits were taken over, so a call that sets all three is held to
            // its new range.
            const float value = std::max(slider.minimum, std::min(slider.maximum, values.value));
            const int position = static_cast<int>(value * slider.scale);
            Send(slider.trackbar, kTrackbarSetPos, TRUE, position);
            ShowPosition(slider, position);
        }
        return;
    }
    if (values.mask & Ko::SLVF_MINIMUM)
        slider.minimum = values.minimum;
    if (values.mask & Ko::SLVF_MAXIMUM)
        slider.maximum = values.maximum;
    // The number of steps depends on both limits, so the whole range is sent again even if only
    // one changed. It starts at 0 whatever the minimum is.
    const int range = IntegerRange(slider);
    Send(slider.trackbar, kTrackbarSetRangeMin, FALSE, 0);
    Send(slider.trackbar, kTrackbarSetRangeMax, FALSE, range);
    if (values.mask & Ko::SLVF_VALUE) {
        // Rounds down to a whole step: value 37 with minimum 10 and step 5 gives 27 / 5 = 5, shown
        // as 35.
        const int position =
            std::max(0, std::min(range, static_cast<int>(values.value - slider.minimum) / slider.step));
        Send(slider.trackbar, kTrackbarSetPos, TRUE, position);
        ShowPosition(slider, position);
    }
}

// The caller sets version and mask beforehand; fields not asked for keep what they held.
void FillSliderValues(const Slider& slider, Ko::SliderValues& values)
{
    if (values.version <= 0)
        return;
    if (values.mask & Ko::SLVF_MINIMUM)
        values.minimum = slider.minimum;
    if (values.mask & Ko::SLVF_MAXIMUM)
        values.maximum = slider.maximum;
    if (values.mask & Ko::SLVF_VALUE)
        values.value = Value(slider);
}

void SetDecimals(Slider& slider, WPARAM wParam, LPARAM lParam)
{
    // Read as signed, so that a negative count is recognized and becomes 1; counts above 9 become
    // 9.
    const auto decimals = static_cast<INT_PTR>(wParam);
    slider.decimals = decimals < 0 ? 1 : static_cast<int>(std::min<INT_PTR>(decimals, 9));
    slider.scale = static_cast<float>(std::pow(10.0, slider.decimals));
    // The doubled percent sign yields a format in turn: two decimals give %0.2f.
    std::snprintf(slider.format, sizeof slider.format, "%%0.%df", slider.decimals);
    // lParam is the step only without decimals, held between 1 and the largest int.
    if (slider.decimals == 0)
        slider.step = static_cast<int>(std::max<LPARAM>(1, std::min<LPARAM>(lParam, 0x7FFFFFFF)));
    // The limits stay, but their positions change with the scale or step: 0 to 100 at two decimals
    // becomes 0 to 10000. The last 0 is ignored, as the mask lacks SLVF_VALUE.
    ApplySliderValues(slider, {1, Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM, slider.minimum, slider.maximum, 0.0f});
}

// Gives an all-zero rectangle for a null window or a missing call.
RECT RectOf(HWND window, bool client)
{
    RECT rect{};
    const auto get = Ko::WindowSystemField(client ? &WindowResolver::getClientRect : &WindowResolver::getWindowRect);
    if (get && window)
        get(window, &rect);
    return rect;
}

void Move(HWND window, int left, int top, int right, int bottom)
{
    // A slider too narrow for its parts would give negative sizes. With a client width of 40 and
    // an edit box of 50, the trackbar's right edge is at -10 and its width becomes 0.
    if (const auto move = Ko::WindowSystemField(&WindowResolver::moveWindow); move && window)
        move(window, left, top, std::max(0, right - left), std::max(0, bottom - top), TRUE);
}

// The caption at its ideal width, the trackbar between it and the edit box,
// which keeps its width at the right.
void LayoutSlider(Slider& slider)
{
    const RECT client = RectOf(slider.window, true);
    // This rectangle is in screen coordinates, but only its width is used.
    const RECT edit = RectOf(slider.edit, false);
    const int editWidth = edit.right - edit.left;
    int left = client.left;
    if (slider.caption) {
        // The width is taken from the low 32 bits of the packed size.
        const int width = static_cast<int>(static_cast<uint32_t>(Ko_GetIdealWindowSize(slider.caption, nullptr, 0)));
        Move(slider.caption, client.left, client.top + kCaptionTop, client.left + width, client.bottom);
        left += width;
    }
    Move(slider.trackbar, left, client.top, client.right - editWidth, client.bottom);
    Move(slider.edit, client.right - editWidth, client.top, client.right, client.bottom);
}

// Style SLS_NOCAPTION destroys the caption; without it a missing caption is
// made (without text).
void FollowStyle(Slider& slider)
{
    const auto style = static_cast<DWORD>(Long(slider.window, kSliderGwlStyle));
    if ((style & Ko::SLS_NOCAPTION) && slider.caption) {
        if (const auto destroy = Ko::WindowSystemField(&WindowResolver::destroyWindow))
            destroy(slider.caption);
        // Cleared before the layout, which then gives the caption's room to the trackbar.
        slider.caption = nullptr;
        LayoutSlider(slider);
    } else if (!(style & Ko::SLS_NOCAPTION) && !slider.caption) {
        slider.caption = SliderChild(slider.window, "Static", "", kClipSiblings | kClipChildren, 0);
        // The font is set before the layout, since the caption's ideal width depends on it.
        if (slider.font)
            Send(slider.caption, WM_SETFONT, reinterpret_cast<WPARAM>(slider.font), TRUE);
        LayoutSlider(slider);
    }
}

bool Create(Slider& slider, const CREATESTRUCT* create)
{
    const auto style = static_cast<DWORD>(create ? create->style : Long(slider.window, kSliderGwlStyle));
    slider.trackbar = SliderChild(slider.window, "msctls_trackbar32", "", kClipSiblings | kClipChildren | kTrackbarNoTicks,
                            kTrackbarWidth);
    slider.edit = SliderChild(slider.window, "Edit", "",
                        WS_TABSTOP | kEditAutoHScroll | ((style & Ko::SLS_READONLY) ? kEditReadOnly : 0), kEditWidth);
    if (!(style & Ko::SLS_NOCAPTION))
        slider.caption = SliderChild(slider.window, "Static", create && create->lpszName ? create->lpszName : "",
                               kClipSiblings | kClipChildren, 0);
    // Only the trackbar and the edit box are required; FollowStyle tries again to make a missing
    // caption.
    if (!slider.trackbar || !slider.edit)
        return false;
    // The old procedure has to be stored before the filter is installed, since TrackbarFilter
    // looks it up there to pass messages on.
    SetLong(slider.trackbar, kSliderGwlpUserData, Long(slider.trackbar, kSliderGwlpWndProc));
    SetLong(slider.trackbar, kSliderGwlpWndProc, reinterpret_cast<LONG_PTR>(&TrackbarFilter));
    if (QWidget* widget = WidgetOf(slider.trackbar))
        widget->installEventFilter(new NoWheel(widget));
    ApplySliderValues(slider, {1, Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM, slider.minimum, slider.maximum, 0.0f});
    ApplySliderValues(slider, {1, Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM | Ko::SLVF_VALUE, slider.minimum, slider.maximum,
                   slider.minimum});
    // Counted in positions: a page is 10 steps without decimals and 0.1 at two decimals.
    Send(slider.trackbar, kTrackbarSetPageSize, 0, 10);
    ShowPosition(slider, SliderPosition(slider));
    LayoutSlider(slider);
    return true;
}

void NotifyChange(Slider& slider)
{
    const auto parentOf = Ko::WindowSystemField(&WindowResolver::getParent);
    const HWND parent = parentOf ? parentOf(slider.window) : nullptr;
    if (!parent)
        return;
    // WM_NOTIFY carries the control's id both in wParam and in the header.
    const auto id = static_cast<UINT_PTR>(Long(slider.window, kSliderGwlpId));
    Ko::NMSLIDER change{};
    change.hdr = {slider.window, id, Ko::SLN_CHANGED};
    change.value = Value(slider);
    // The record lives on the stack, so the parent may use it only during this call.
    Send(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&change));
}

}  // namespace

LRESULT Slider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Slider* slider = this;
    switch (message) {
    case WM_CREATE:
        // Returning -1 from WM_CREATE makes the creation of the window fail.
        return Create(*slider, reinterpret_cast<const CREATESTRUCT*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
        // The children go with the window.
        slider->trackbar = slider->edit = slider->caption = nullptr;
        return Default(window, message, wParam, lParam);
    case WM_SIZE:
        LayoutSlider(*slider);
        return 0;
    case WM_SETFONT:
        slider->font = reinterpret_cast<HFONT>(wParam);
        for (HWND child : {slider->edit, slider->trackbar, slider->caption})
            Send(child, WM_SETFONT, wParam, TRUE);
        LayoutSlider(*slider);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(slider->font);
    case WM_SETTEXT:
        if (slider->caption) {
            Send(slider->caption, WM_SETTEXT, 0, lParam);
            // The ideal width follows the text, so the trackbar has to make room or take it back.
            LayoutSlider(*slider);
        }
        FollowStyle(*slider);
        return Default(window, message, wParam, lParam);
    case WM_STYLECHANGED:
        FollowStyle(*slider);
        return Default(window, message, wParam, lParam);
    case WM_HSCROLL:
        // The position is read from the trackbar itself, not from wParam. The text is renewed
        // before the parent hears of the change.
        ShowPosition(*slider, SliderPosition(*slider));
        if (const auto invalidate = Ko::WindowSystemField(&WindowResolver::invalidateRect))
            invalidate(slider->edit, nullptr, TRUE);
        NotifyChange(*slider);
        return 0;
    case Ko::SLM_SETVALUES:
    case Ko::SLM_GETVALUES:
        if (auto* values = reinterpret_cast<Ko::SliderValues*>(lParam)) {
            if (message == Ko::SLM_SETVALUES)
                ApplySliderValues(*slider, *values);
            else
                FillSliderValues(*slider, *values);
        }
        return 1;
    case Ko::SLM_SETDECIMALS:
        SetDecimals(*slider, wParam, lParam);
        return 0;
    case Ko::KM_SETFROMPROPERTY: {
        // Stays 0 when there is no property or its value cannot be read; ApplySliderValues then
        // brings it into the range.
        float value = 0.0f;
        if (auto* property = reinterpret_cast<Ko::IProperty*>(wParam)) {
            Ko::Variant held;
            if (SUCCEEDED(property->GetValue(&held)))
                held.TryGetFloat(value);
        } else {
            SetError(E_POINTER);
        }
        // The zero limits are ignored, because the mask names only the value.
        ApplySliderValues(*slider, {1, Ko::SLVF_VALUE, 0.0f, 0.0f, value});
        return 1;
    }
    default:
        return Default(window, message, wParam, lParam);
    }
}

LRESULT SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Ko::WindowHandle::ClassProc<Slider>(window, message, wParam, lParam);
}

}  // namespace Vu
