#include "utility_ui/themed_drawing.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <cstring>

#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

namespace {

enum ThemeClass { kButtonTheme, kComboBoxTheme };

bool WindowExists(CWnd* window)
{
    return window != nullptr && ::IsWindow(window->GetSafeHwnd()) && window->GetWidget() != nullptr;
}

QStyle::State StateFlags(int state, int disabled, int hot, int pressed)
{
    QStyle::State flags = QStyle::State_Enabled | QStyle::State_Raised;
    if (state == disabled)
        flags &= ~QStyle::State(QStyle::State_Enabled);
    if (state == hot)
        flags |= QStyle::State_MouseOver;
    if (state == pressed) {
        flags &= ~QStyle::State(QStyle::State_Raised);
        flags |= QStyle::State_Sunken | QStyle::State_On;
    }
    return flags;
}

}  // namespace

struct COSPThemeHelper::Theme {
    QPointer<QWidget> widget;
    int themeClass;
};

COSPThemeHelper::COSPThemeHelper() = default;

COSPThemeHelper::~COSPThemeHelper() = default;

BOOL COSPThemeHelper::Open(CWnd* window, int themeClass)
{
    CloseTheme();
    if (!WindowExists(window))
        return FALSE;
    m_theme = std::make_unique<Theme>(Theme{window->GetWidget(), themeClass});
    return TRUE;
}

BOOL COSPThemeHelper::OpenButtonTheme(CWnd* window)
{
    return Open(window, kButtonTheme);
}

BOOL COSPThemeHelper::OpenComboBoxTheme(CWnd* window)
{
    return Open(window, kComboBoxTheme);
}

BOOL COSPThemeHelper::EnsureButtonTheme(CWnd* window)
{
    return IsOpen() ? TRUE : OpenButtonTheme(window);
}

void COSPThemeHelper::CloseTheme()
{
    m_theme.reset();
}

BOOL COSPThemeHelper::DrawPart(CWnd* window, CDC* dc, const RECT& rect, int themeClass, int state, const RECT* clip)
{
    if (!WindowExists(window) || dc == nullptr)
        return FALSE;
    if (!IsOpen() && !Open(window, themeClass))
        return FALSE;
    QWidget* widget = m_theme->widget;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (widget == nullptr || width <= 0 || height <= 0)
        return FALSE;

    // The style paints over what is there: take the pixels under the
    // rectangle, paint on them and put them back through the context, so
    // its mapping and clipping hold.
    CBitmap work;
    CDC workDC;
    if (!work.CreateCompatibleBitmap(dc, width, height) || !workDC.CreateCompatibleDC(dc))
        return FALSE;
    CBitmap* previous = workDC.SelectObject(&work);
    workDC.BitBlt(0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
    QImage image(width, height, QImage::Format_RGB32);
    const DWORD bytes = static_cast<DWORD>(image.sizeInBytes());
    workDC.SelectObject(previous);
    if (work.GetBitmapBits(bytes, image.bits()) != bytes)
        return FALSE;
    {
        QPainter painter(&image);
        QStyle* style = widget->style();
        if (themeClass == kButtonTheme) {
            QStyleOptionButton option;
            option.initFrom(widget);
            option.rect = QRect(0, 0, width, height);
            option.state = StateFlags(state, OSP_PBS_DISABLED, OSP_PBS_HOT, OSP_PBS_PRESSED);
            if (state == OSP_PBS_DEFAULTED)
                option.features |= QStyleOptionButton::DefaultButton;
            style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, widget);
        } else {
            QStyleOptionComboBox option;
            option.initFrom(widget);
            option.rect = QRect(0, 0, width, height);
            option.editable = false;
            option.frame = true;
            option.state = StateFlags(state, OSP_CBRO_DISABLED, OSP_CBRO_HOT, OSP_CBRO_PRESSED);
            style->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, widget);
        }
    }
    if (work.SetBitmapBits(bytes, image.constBits()) != bytes)
        return FALSE;
    const int saved = dc->SaveDC();
    if (clip != nullptr)
        dc->IntersectClipRect(clip);
    previous = workDC.SelectObject(&work);
    const BOOL drawn = dc->BitBlt(rect.left, rect.top, width, height, &workDC, 0, 0, SRCCOPY);
    workDC.SelectObject(previous);
    dc->RestoreDC(saved);
    return drawn;
}

BOOL COSPThemeHelper::DrawButtonBackground(CWnd* window, CDC* dc, const RECT& rect, int state, const RECT* clip)
{
    return DrawPart(window, dc, rect, kButtonTheme, state, clip);
}

BOOL COSPThemeHelper::DrawComboBoxBackground(CWnd* window, CDC* dc, const RECT& rect, int state, const RECT* clip)
{
    return DrawPart(window, dc, rect, kComboBoxTheme, state, clip);
}

int COSPThemeHelper::PushButtonState(const OSPDrawItem& item, bool hot)
{
    if (item.CtlType != OSP_ODT_BUTTON)
        return 0;
    const UINT state = item.itemState;
    if (state & OSP_ODS_SELECTED)
        return OSP_PBS_PRESSED;
    if (state & (OSP_ODS_DISABLED | OSP_ODS_GRAYED | OSP_ODS_INACTIVE))
        return OSP_PBS_DISABLED;
    if ((state & (OSP_ODS_FOCUS | OSP_ODS_HOTLIGHT)) || hot)
        return OSP_PBS_HOT;
    if (state & OSP_ODS_DEFAULT)
        return OSP_PBS_DEFAULTED;
    return OSP_PBS_NORMAL;
}

int COSPThemeHelper::ComboBoxState(const OSPDrawItem& item, bool hot)
{
    if (item.CtlType != OSP_ODT_COMBOBOX || !(item.itemState & OSP_ODS_COMBOBOXEDIT))
        return 0;
    const UINT state = item.itemState;
    if (state & OSP_ODS_SELECTED)
        return OSP_CBRO_NORMAL;
    if (state & (OSP_ODS_DISABLED | OSP_ODS_GRAYED | OSP_ODS_INACTIVE))
        return OSP_CBRO_DISABLED;
    if ((state & (OSP_ODS_FOCUS | OSP_ODS_HOTLIGHT)) || hot)
        return OSP_CBRO_HOT;
    return OSP_CBRO_NORMAL;
}

BOOL COSPThemeHelper::DrawPushButton(CWnd* window, CDC* dc, const OSPDrawItem* item, const RECT* clip, int state,
                                     bool hot)
{
    if (item == nullptr)
        return FALSE;
    const int derived = PushButtonState(*item, hot);
    if (derived == 0)
        return FALSE;
    return DrawButtonBackground(window, dc, item->rcItem, state != 0 ? state : derived, clip);
}

BOOL COSPThemeHelper::DrawComboBox(CWnd* window, CDC* dc, const OSPDrawItem* item, const RECT* clip, int state,
                                   bool hot)
{
    if (item == nullptr)
        return FALSE;
    const int derived = ComboBoxState(*item, hot);
    if (derived == 0)
        return FALSE;
    return DrawComboBoxBackground(window, dc, item->rcItem, state != 0 ? state : derived, clip);
}

BOOL COSPThemeHelper::DrawComboBoxItem(CWnd* window, const OSPDrawItem* item, const RECT* clip, int state, bool hot)
{
    if (item == nullptr)
        return FALSE;
    return DrawComboBox(window, CDC::FromHandle(item->hDC), item, clip, state, hot);
}
