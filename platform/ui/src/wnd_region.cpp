// Window regions over the widget's mask: Qt then shows, paints and delivers
// the mouse only inside it.
#include <QWidget>

#include "platform/ui/gdi_qt.h"
#include "platform/ui/gdi_region.h"
#include "platform/ui/wnd.h"

int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw)
{
    QWidget* widget = GetWidget();
    if (widget == nullptr)
        return 0;
    if (region == nullptr || region->GetSafeHandle() == nullptr)
        widget->clearMask();
    else
        widget->setMask(qm::ui::RegionOf(*region));
    if (redraw)
        widget->update();
    return 1;
}

int CWnd::GetWindowRgn(CRgn* region) const
{
    QWidget* widget = GetWidget();
    if (widget == nullptr || region == nullptr || region->GetSafeHandle() == nullptr || widget->mask().isEmpty())
        return RGN_ERROR;
    region->SetRectRgn(0, 0, 0, 0);
    for (const QRect& r : widget->mask()) {
        CRgn part;
        part.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        region->CombineRgn(region, &part, RGN_OR);
    }
    return widget->mask().rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}
