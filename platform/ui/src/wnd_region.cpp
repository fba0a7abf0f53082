// Window regions over the widget's mask: Qt then shows, paints and delivers
// the mouse only inside it.
#include <QVariant>
#include <QWidget>

#include "platform/ui/gdi_qt.h"
#include "platform/ui/gdi_region.h"
#include "platform/ui/wnd.h"

namespace {

constexpr char kEmptyRegionProperty[] = "qmEmptyWindowRegion";

}  // namespace

int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw)
{
    QWidget* widget = GetWidget();
    if (widget == nullptr)
        return 0;
    widget->setProperty(kEmptyRegionProperty, QVariant());
    if (region == nullptr || region->GetSafeHandle() == nullptr) {
        widget->clearMask();
    } else if (const QRegion shape = qm::ui::RegionOf(*region); shape.isEmpty()) {
        // An empty region hides the whole window; Qt takes an empty mask
        // for none at all, so the mask lies outside the window instead.
        widget->setMask(QRegion(-1, -1, 1, 1));
        widget->setProperty(kEmptyRegionProperty, true);
    } else {
        widget->setMask(shape);
    }
    if (redraw)
        widget->update();
    return 1;
}

int CWnd::GetWindowRgn(CRgn* region) const
{
    QWidget* widget = GetWidget();
    if (widget == nullptr || region == nullptr || region->GetSafeHandle() == nullptr || widget->mask().isEmpty())
        return RGN_ERROR;
    if (widget->property(kEmptyRegionProperty).toBool()) {
        region->SetRectRgn(0, 0, 0, 0);
        return NULLREGION;
    }
    region->SetRectRgn(0, 0, 0, 0);
    for (const QRect& r : widget->mask()) {
        CRgn part;
        part.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        region->CombineRgn(region, &part, RGN_OR);
    }
    return widget->mask().rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}
