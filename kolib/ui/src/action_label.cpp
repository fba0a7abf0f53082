#include "action_label.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/String.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "window_calls.h"
#include "window_system.h"

namespace Vu {
namespace {

using qm::platform::WindowResolver;

constexpr int kSmCxVScroll = 2;
constexpr UINT kSingleLine = 0x0020;  // DT_SINGLELINE
constexpr int kFirstCommand = 101;

using Window::FontOf;
using Window::Metric;
using Window::Send;

struct Segment {
    QString text;
    int kind = Ko::ALP_TEXT;  // ALP_TEXT or ALP_LINK
    RECT rect{};
    int link = -1;
    LPARAM value = 0;
};

struct MenuItem {
    int command = 0;
    QString text;
    LPARAM data = 0;
};

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

QRect ToQt(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

class ActionLabel final : public Ko::WindowHandle {
public:
    using WindowHandle::WindowHandle;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETTEXT:
            Parse(lParam ? QString::fromUtf8(reinterpret_cast<const char*>(lParam)) : QString());
            return 0;
        case WM_STYLECHANGED:
            if (wParam == static_cast<WPARAM>(-16) && lParam)
                m_style = reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew & 7;
            return Default(window, message, wParam, lParam);
        case WM_MOUSEMOVE:
            Hover(HitTest(lParam), 1);
            return 0;
        case WM_LBUTTONDOWN:
            Press(lParam);
            return 0;
        case WM_LBUTTONUP:
            Hover(HitTest(lParam), 0);
            return 0;
        case WM_MOUSELEAVE:
            Hover(Ko::ALP_NONE, 0);
            return 0;
        case Ko::ALM_GETSTATES:
            return ((wParam & 1) && m_expanded ? 1 : 0) + ((wParam & 2) && m_checked ? 2 : 0);
        case Ko::ALM_SETSTATES:
            if (lParam & 1)
                m_expanded = (wParam & 1) != 0;
            if (lParam & 2)
                m_checked = (wParam & 2) != 0;
            Repaint(false);
            return 0;
        case Ko::ALM_SETGAP:
            if (static_cast<int>(wParam) != m_gap) {
                m_gap = static_cast<int>(wParam);
                Repaint(true);
            }
            return 0;
        case Ko::ALM_GETGAP:
            return m_gap;
        case Ko::ALM_MEASURE:
            return Measure(static_cast<int>(wParam), reinterpret_cast<SIZE*>(lParam));
        case Ko::ALM_ADDITEM: {
            const auto* text = reinterpret_cast<const KoString*>(lParam);
            if (!text)
                return -1;
            MenuItem item;
            item.command = static_cast<int>(m_items.size()) + kFirstCommand;
            item.text = text->data ? QString::fromUtf8(text->data, text->length) : QString();
            m_items.push_back(item);
            m_selected = -1;
            return static_cast<LRESULT>(m_items.size() - 1);
        }
        case Ko::ALM_SETDATA:
        case Ko::ALM_GETDATA: {
            LPARAM* slot = DataSlot(wParam);
            if (!slot)
                return 0;
            if (message == Ko::ALM_SETDATA)
                *slot = lParam;
            return *slot;
        }
        case Ko::ALM_CLEARITEMS:
            m_items.clear();
            return 0;
        case Ko::ALM_GETMENU:
            return 0;
        case Ko::ALM_GETSELECTION:
            return m_selected;
        case Ko::ALM_SETSELECTION: {
            const int previous = m_selected;
            const auto index = static_cast<INT_PTR>(wParam);
            m_selected = index >= 0 && index >= static_cast<INT_PTR>(m_items.size()) ? -1 : static_cast<int>(index);
            return previous;
        }
        default:
            return WindowHandle::WindowProc(message, wParam, lParam);
        }
    }

    void OnCreate(const CREATESTRUCT* create) override
    {
        m_style = create ? static_cast<DWORD>(create->style) & 7 : 0;
        Parse(create && create->lpszName ? QString::fromUtf8(create->lpszName) : QString());
    }
    void OnSetFont(HFONT) override
    {
        m_layout.Update(window);
        m_gap = m_layout.ControlGap.cx;
        Repaint(true);
    }
    void OnSize() override { Repaint(true); }
    void OnPaint() override
    {
        if (m_paintState == 2)
            Layout();
        if (m_paintState >= 1)
            Draw();
    }

private:
    QWidget* Widget() const
    {
        const auto widgetOf = Ko::WindowSystemField(&WindowResolver::widgetOf);
        return widgetOf ? static_cast<QWidget*>(widgetOf(window)) : nullptr;
    }

    void Repaint(bool layout)
    {
        if (layout)
            m_paintState = 2;
        else if (m_paintState == 0)
            m_paintState = 1;
        if (const auto invalidate = Ko::WindowSystemField(&WindowResolver::invalidateRect))
            invalidate(window, nullptr, FALSE);
    }

    void Parse(const QString& text)
    {
        m_segments.clear();
        int kind = Ko::ALP_TEXT;
        int links = 0;
        qsizetype at = 0;
        while (true) {
            const QString tag = kind == Ko::ALP_TEXT ? QStringLiteral("<a>") : QStringLiteral("</a>");
            const qsizetype found = text.indexOf(tag, at);
            if (found < 0) {
                if (at < text.size())
                    m_segments.push_back(Segment{text.mid(at), kind, {}, -1, 0});
                break;
            }
            Segment segment{text.mid(at, found - at), kind, {}, -1, 0};
            if (kind == Ko::ALP_LINK)
                segment.link = links++;
            m_segments.push_back(segment);
            at = found + tag.size();
            kind = kind == Ko::ALP_TEXT ? Ko::ALP_LINK : Ko::ALP_TEXT;
        }
        Repaint(true);
    }

    SIZE TextSize(const QString& text) const
    {
        const auto measure = Ko::WindowSystemField(&WindowResolver::measureText);
        RECT rect{};
        if (measure) {
            const QByteArray bytes = text.toUtf8();
            measure(window, font, bytes.constData(), static_cast<int>(bytes.size()), &rect, kSingleLine);
        }
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    RECT Centred(LONG left, const RECT& client) const
    {
        const LONG height = m_layout.CheckBoxHeight.cy;
        const LONG top = client.top + (client.bottom - client.top - height) / 2;
        return {left, top, left + Metric(kSmCxVScroll), top + height};
    }

    void Layout()
    {
        RECT client{};
        if (const auto get = Ko::WindowSystemField(&WindowResolver::getClientRect))
            get(window, &client);
        m_textArea = client;
        m_glyphRect = m_checkRect = m_dropRect = RECT{};
        if (m_style & Ko::ALS_GLYPH) {
            m_glyphRect = Centred(client.left, client);
            m_textArea.left = m_glyphRect.right + m_gap;
        }
        if (m_style & Ko::ALS_CHECKBOX) {
            m_checkRect = Centred(m_textArea.left, client);
            m_textArea.left = m_checkRect.right + m_gap;
        }
        if (m_style & Ko::ALS_DROPDOWN) {
            m_dropRect = Centred(client.right - Metric(kSmCxVScroll), client);
            m_textArea.right = m_dropRect.left - m_gap;
        }
        const LONG band = m_layout.textMetrics.tmHeight;
        const LONG top = client.top + (client.bottom - client.top - band) / 2;
        LONG left = m_textArea.left;
        for (Segment& segment : m_segments) {
            const SIZE size = TextSize(segment.text);
            segment.rect = {left, top, left + size.cx, top + band};
            left += size.cx;
        }
        m_paintState = 1;
    }

    void Draw()
    {
        QWidget* widget = Widget();
        if (!widget)
            return;
        QPainter painter(widget);
        if (!painter.isActive())
            return;
        const QPalette palette = widget->palette();
        painter.fillRect(widget->rect(), palette.color(QPalette::Window));
        QFont text = FontOf(font, widget);
        if (m_style & Ko::ALS_GLYPH) {
            painter.setFont(text);
            painter.setPen(palette.color(QPalette::WindowText));
            painter.drawText(ToQt(m_glyphRect), Qt::AlignCenter | Qt::TextDontClip,
                             m_expanded ? QStringLiteral("-") : QStringLiteral("+"));
        }
        if (m_style & Ko::ALS_CHECKBOX) {
            QStyleOptionButton box;
            box.initFrom(widget);
            box.rect = ToQt(m_checkRect);
            box.state = (box.state & ~QStyle::State_HasFocus) | (m_checked ? QStyle::State_On : QStyle::State_Off);
            widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, widget);
        }
        if (m_style & Ko::ALS_DROPDOWN) {
            QStyleOption arrow;
            arrow.initFrom(widget);
            arrow.rect = ToQt(m_dropRect);
            if (m_hit == Ko::ALP_DROPDOWN && m_hover)
                arrow.state |= m_hover == 2 ? QStyle::State_Sunken : QStyle::State_MouseOver;
            widget->style()->drawPrimitive(QStyle::PE_PanelButtonTool, &arrow, &painter, widget);
            widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, widget);
        }
        QFont link = text;
        link.setUnderline(true);
        for (const Segment& segment : m_segments) {
            const bool isLink = segment.kind == Ko::ALP_LINK;
            painter.setFont(isLink ? link : text);
            painter.setPen(palette.color(isLink ? QPalette::Highlight : QPalette::WindowText));
            painter.drawText(ToQt(segment.rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine,
                             segment.text);
        }
        m_paintState = 0;
    }

    // The part under a client point (lParam coordinates) and, for text, its segment.
    int HitTest(LPARAM point, const Segment** found = nullptr)
    {
        if (m_paintState == 2)
            Layout();
        const int x = static_cast<short>(LOWORD(point));
        const int y = static_cast<short>(HIWORD(point));
        if ((m_style & Ko::ALS_GLYPH) && Inside(m_glyphRect, x, y))
            return Ko::ALP_GLYPH;
        if ((m_style & Ko::ALS_DROPDOWN) && Inside(m_dropRect, x, y))
            return Ko::ALP_DROPDOWN;
        if ((m_style & Ko::ALS_CHECKBOX) && Inside(m_checkRect, x, y))
            return Ko::ALP_CHECKBOX;
        for (const Segment& segment : m_segments)
            if (Inside(segment.rect, x, y)) {
                if (found)
                    *found = &segment;
                return segment.kind;
            }
        return Ko::ALP_NONE;
    }

    void Hover(int part, int state)
    {
        const bool active = part == Ko::ALP_GLYPH || part == Ko::ALP_DROPDOWN || part == Ko::ALP_LINK;
        if (QWidget* widget = Widget())
            widget->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const int hover = active ? (state == 2 ? 2 : 1) : 0;
        if (part != m_hit || hover != m_hover) {
            m_hit = part;
            m_hover = hover;
            Repaint(false);
        }
    }

    // Sends the click notification; the parent's answer.
    LRESULT Notify(int part, const RECT& rect, int value)
    {
        const auto parentOf = Ko::WindowSystemField(&WindowResolver::getParent);
        const auto longOf = Ko::WindowSystemField(&WindowResolver::getWindowLongPtr);
        const HWND parent = parentOf ? parentOf(window) : nullptr;
        if (!parent || !longOf)
            return 0;
        const auto id = static_cast<UINT_PTR>(longOf(window, -12 /* GWLP_ID */));
        Ko::NMACTIONLABEL click{};
        click.hdr = {window, id, Ko::ALN_CLICK};
        click.part = part;
        click.rect = rect;
        click.value = value;
        return Send(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&click));
    }

    void Press(LPARAM point)
    {
        const Segment* segment = nullptr;
        const int part = HitTest(point, &segment);
        Hover(part, 2);
        const HWND self = window;
        const auto alive = [self] {
            const auto isWindow = Ko::WindowSystemField(&WindowResolver::isWindow);
            return isWindow && isWindow(self);
        };
        switch (part) {
        case Ko::ALP_GLYPH:
            m_expanded = !m_expanded;
            Notify(part, m_glyphRect, m_expanded ? 1 : 0);
            break;
        case Ko::ALP_CHECKBOX:
            m_checked = !m_checked;
            Notify(part, m_checkRect, m_checked ? 2 : 0);
            break;
        case Ko::ALP_DROPDOWN:
            if (Notify(part, m_dropRect, 0) == 0 && alive())
                OpenMenu();
            break;
        case Ko::ALP_LINK:
            Notify(part, m_textArea, segment ? segment->link : -1);
            break;
        default:
            break;
        }
        if (alive())
            Repaint(false);
    }

    void OpenMenu()
    {
        QWidget* widget = Widget();
        if (!widget || m_items.empty())
            return;
        QMenu menu(widget);
        menu.setObjectName(QStringLiteral("ko.actionLabel.menu"));
        for (const MenuItem& item : m_items)
            menu.addAction(item.text)->setData(item.command);
        const HWND self = window;
        QAction* chosen = menu.exec(widget->mapToGlobal(QPoint(m_dropRect.left, m_dropRect.bottom)));
        const auto isWindow = Ko::WindowSystemField(&WindowResolver::isWindow);
        if (!isWindow || !isWindow(self))
            return;
        m_selected = -1;
        if (!chosen)
            return;
        const int command = chosen->data().toInt();
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].command == command)
                m_selected = static_cast<int>(i);
        if (m_selected < 0)
            return;
        const auto parentOf = Ko::WindowSystemField(&WindowResolver::getParent);
        const auto post = Ko::WindowSystemField(&WindowResolver::postMessage);
        const auto longOf = Ko::WindowSystemField(&WindowResolver::getWindowLongPtr);
        if (parentOf && post && longOf) {
            const auto id = static_cast<WORD>(longOf(window, -12));
            post(parentOf(window), WM_COMMAND, static_cast<WPARAM>(MAKELONG(id, Ko::ALN_CLICK)),
                 reinterpret_cast<LPARAM>(window));
        }
    }

    int Measure(int maximum, SIZE* out)
    {
        int width = 0;
        int height = m_layout.CheckBoxHeight.cy;
        for (const Segment& segment : m_segments) {
            const SIZE size = TextSize(segment.text);
            width += size.cx;
            height = std::max<int>(height, size.cy);
        }
        for (DWORD part : {Ko::ALS_GLYPH, Ko::ALS_CHECKBOX, Ko::ALS_DROPDOWN})
            if (m_style & part)
                width += Metric(kSmCxVScroll) + m_gap;
        if (maximum > 0 && width >= maximum)
            width = maximum;
        if (out)
            *out = {width, height};
        return width;
    }

    LPARAM* DataSlot(WPARAM index)
    {
        const WORD which = HIWORD(index);
        const size_t at = LOWORD(index);
        if (which == 0 && at < m_items.size())
            return &m_items[at].data;
        if (which == 1 && at < m_segments.size())
            return &m_segments[at].value;
        return nullptr;
    }

    std::vector<Segment> m_segments;
    std::vector<MenuItem> m_items;
    DWORD m_style = 0;
    Ko::DialogLayout m_layout;
    int m_gap = 0;
    RECT m_glyphRect{};
    RECT m_checkRect{};
    RECT m_dropRect{};
    RECT m_textArea{};
    bool m_expanded = true;
    bool m_checked = false;
    int m_selected = -1;
    int m_hover = 0;
    int m_hit = Ko::ALP_NONE;
    int m_paintState = 2;
};

}  // namespace

LRESULT ActionLabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Ko::WindowHandle::ClassProc<ActionLabel>(window, message, wParam, lParam);
}

}  // namespace Vu
