// GetScrollBarInfo over the style's geometry of the Qt scroll bar.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/ui/scroll_bar.h"

// Every answer comes from two rectangles that the style lays out, the thumb and the sub-line
// button, with sizes and positions taken along the bar's own axis.
BOOL CScrollBar::GetScrollBarInfo(PSCROLLBARINFO info) const
{
    auto* bar = qobject_cast<QScrollBar*>(GetWidget());
    if (bar == nullptr || info == nullptr)
        return FALSE;
    // initFrom fills in only what all widgets share, so the range, steps and slider position are
    // copied by hand; the style works out the thumb from them.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const bool vertical = bar->orientation() == Qt::Vertical;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect line = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar);
    *info = SCROLLBARINFO{};
    info->cbSize = sizeof(SCROLLBARINFO);
    GetWindowRect(&info->rcScrollBar);
    info->dxyLineButton = vertical ? line.height() : line.width();
    info->xyThumbTop = vertical ? thumb.top() : thumb.left();
    // QRect's last pixel lies inside it: a thumb at 20 with length 30 ends at 49 and is reported
    // as 50.
    info->xyThumbBottom = vertical ? thumb.bottom() + 1 : thumb.right() + 1;
    return TRUE;
}
