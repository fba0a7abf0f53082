// Ko_GetIdealWindowSize: the size a window of the UI layer needs for its
// content, by its class, measured with the window's font through the window
// system (text metrics, DrawText's DT_CALCRECT); the controls' own ideal
// sizes (buttons, date pickers) are their widgets' size hints.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <climits>
#include <string>

#include "Ko/Controls.h"
#include "Ko/Window.h"
#include "platform/common_control_messages.h"
#include "platform/mul_div.h"
#include "window_calls.h"
#include "window_system.h"

namespace {

using qm::platform::WindowResolver;

constexpr int kGwlStyle = -16;
constexpr int kSmCxVScroll = 2;
constexpr int kSmCxEdge = 45;
constexpr int kSmCxMenuCheck = 71;

using Vu::Window::Metric;

// Folds ASCII letters only, independent of locale. Window class names are case-insensitive, so
// "SysLink" and "SYSLINK" must both reach the same branch in Ideal.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

QString TextOf(HWND window)
{
    const auto length = Ko::WindowSystemField(&WindowResolver::getTextLength);
    const auto text = Ko::WindowSystemField(&WindowResolver::getText);
    if (!length || !text)
        return {};
    // One byte more than the reported length leaves room for the terminating NUL. The resize below
    // then cuts the buffer to the count actually copied, which leaves the NUL out.
    std::string bytes(static_cast<size_t>(std::max(0, length(window))) + 1, '\0');
    bytes.resize(static_cast<size_t>(text(window, bytes.data(), static_cast<int>(bytes.size()))));
    return QString::fromStdString(bytes);
}

constexpr UINT kSingleLine = 0x0020;  // DT_SINGLELINE
constexpr UINT kWordBreak = 0x0010;   // DT_WORDBREAK
constexpr UINT kEditControl = 0x2000; // DT_EDITCONTROL

// DrawText's DT_CALCRECT in the window's font, in a rectangle as wide as the
// maximum width (none when it is 0 or less).
SIZE Measure(HWND window, const QString& text, UINT format, int maximumWidth)
{
    const auto measure = Ko::WindowSystemField(&WindowResolver::measureText);
    if (!measure)
        return {};
    const QByteArray bytes = text.toUtf8();
    // A maximum of INT_MAX counts as no limit, just like 0 or a negative one.
    RECT rect{0, 0, maximumWidth > 0 && maximumWidth < INT_MAX ? maximumWidth : 0, 0};
    // Word breaking in a rectangle of zero width would wrap at every chance, so an unlimited
    // measurement gets a very wide one (16777216) and breaks only where the text itself does.
    if (rect.right == 0 && (format & kWordBreak))
        rect.right = 1 << 24;
    // The length passed is the number of UTF-8 bytes, not of characters. The call writes the
    // needed extent back into rect.
    measure(window, nullptr, bytes.constData(), static_cast<int>(bytes.size()), &rect, format);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Picks the measuring rule by lower-cased class name, then by style bits where a class has
// variants. A class with no rule, or a window system lacking one of the needed functions, gives 0
// by 0. A 0 in one dimension alone means that this class has no ideal there.
SIZE Ideal(HWND window, int maximumWidth)
{
    const auto className = Ko::WindowSystemField(&WindowResolver::getClassName);
    const auto widgetOf = Ko::WindowSystemField(&WindowResolver::widgetOf);
    const auto longOf = Ko::WindowSystemField(&WindowResolver::getWindowLongPtr);
    const auto textMetrics = Ko::WindowSystemField(&WindowResolver::getTextMetrics);
    if (!className || !widgetOf || !longOf || !textMetrics)
        return {};
    char name[64] = {};
    if (className(window, name, sizeof name) <= 0)
        return {};
    const std::string kind = Lower(name);
    const auto style = static_cast<DWORD>(longOf(window, kGwlStyle));
    auto* widget = static_cast<QWidget*>(widgetOf(window));
    qm::platform::WindowSystemTextMetrics tm{};
    textMetrics(window, nullptr, &tm);
    if (kind == "button") {
        switch (style & 0xF) {
        case 0x0: case 0x1: case 0x2: case 0x3: case 0x4: case 0x9: case 0xC: case 0xD: {
            // The button's own ideal size (BCM_GETIDEALSIZE).
            const QSize hint = widget ? widget->sizeHint() : QSize();
            return {hint.width(), hint.height()};
        }
        case 0x5: case 0x6: {  // three-state boxes: text beside the box
            // The text is measured first; the check mark's width, an edge and one pixel are then
            // added for the box.
            const SIZE text = Measure(window, TextOf(window), kWordBreak, maximumWidth);
            return {text.cx + Metric(kSmCxMenuCheck) + Metric(kSmCxEdge) + 1, text.cy};
        }
        default: return {};
        }
    }
    if (kind == "combobox" || kind == "comboboxex32") {
        auto* combo = qobject_cast<QComboBox*>(widget);
        // If the widget is not a QComboBox the cast gives null, the loop does not run and the
        // longest text counts as 0 characters.
        int longest = 0;
        for (int i = 0; combo && i < combo->count(); ++i)
            longest = std::max(longest, static_cast<int>(combo->itemText(i).size()));
        const bool simple = (style & 0x3) == 0x1;  // CBS_SIMPLE
        // The height scales with the font: a text height of 16 gives 14 * 16 / 8 = 28. A simple
        // combo box reports 0 instead.
        const int height = simple ? 0 : MulDiv(14, tm.tmHeight, 8);
        if (kind == "comboboxex32")
            return {longest * tm.tmMaxCharWidth, height};
        // An estimate from the character count, not a text measurement: 10 characters of average
        // width 6 give 60 * 13 / 10 = 78, plus the scroll bar. Multiplying before dividing keeps
        // the fraction from being lost early.
        return {longest * tm.tmAveCharWidth * 13 / 10 + Metric(kSmCxVScroll), height};
    }
    if (kind == "syslink") {
        SIZE size{};
        // The link control measures itself. A negative maximum becomes INT_MAX, whereas 0 is
        // passed on as it is.
        Vu::Window::Send(window, LM_GETIDEALSIZE, static_cast<WPARAM>(maximumWidth < 0 ? INT_MAX : maximumWidth),
                         reinterpret_cast<LPARAM>(&size));
        return size;
    }
    if (kind == "sysdatetimepick32") {
        const QSize hint = widget ? widget->sizeHint() : QSize();
        return {hint.width(), hint.height()};
    }
    if (kind == "edit")
        return {0, (style & 0x4) ? 0 : 14};  // ES_MULTILINE
    if (kind == "listbox") {
        auto* list = qobject_cast<QListWidget*>(widget);
        int longest = 0;
        for (int i = 0; list && i < list->count(); ++i)
            longest = std::max(longest, static_cast<int>(list->item(i)->text().size()));
        return {longest * tm.tmMaxCharWidth, 0};
    }
    if (kind == "msctls_progress32") {
        // Both sides follow the font: an average width of 8 gives 237 * 8 / 4 = 474, and a text
        // height of 16 gives a height of 18.
        int width = MulDiv(237, tm.tmAveCharWidth, 4);
        if (maximumWidth > 0 && maximumWidth < width)
            width = maximumWidth;
        return {width, MulDiv(9, tm.tmHeight, 8)};
    }
    if (kind == "static") {
        // Static types from 4 upwards are measured as one line. The lower types wrap, with
        // edit-control rules when that style bit is set.
        const UINT format = (style & 0xF) >= 4 ? kSingleLine : (style & 0x2000) ? kEditControl : kWordBreak;
        return Measure(window, TextOf(window), format, maximumWidth);
    }
    if (kind == "msctls_trackbar32")
        return {0, 15};
    return {};
}

}  // namespace

KO_API uint64_t Ko_GetIdealWindowSize(HWND window, HDC, int maximumWidth)
{
    if (!window)
        return 0;
    SIZE size = Ideal(window, maximumWidth);
    // Capped here for all classes, since several branches ignore the maximum. The height is not
    // measured again for the narrower width.
    if (maximumWidth > 0 && size.cx > maximumWidth)
        size.cx = maximumWidth;
    // Width goes in the low 32 bits and height in the high 32: 78 by 28 becomes
    // 0x0000001C0000004E. The casts through uint32_t keep a negative width from spreading its sign
    // bits over the height.
    return static_cast<uint32_t>(size.cx) | (static_cast<uint64_t>(static_cast<uint32_t>(size.cy)) << 32);
}
