#include "controls/slider_container.h"

#include "controls/offscreen_dc.h"
#include "controls/sliding_drawer.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_bitmap.h"

COCTRLPSliderContainer::~COCTRLPSliderContainer() = default;

bool COCTRLPSliderContainer::Create(COCTRLPSliderCtrl* owningDrawer)
{
    drawer = owningDrawer;
    if (!drawer || !drawer->GetSafeHwnd() ||
        !CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), drawer, 0)) {
        drawer = nullptr;
        return false;
    }
    Initialize();
    return true;
}

void COCTRLPSliderContainer::UpdatePosition()
{
    if (!GetSafeHwnd())
        return;
    LayoutChildren();
    const SIZE size = GetDesiredSize();
    int x = 0, y = 0;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (drawer) {
        const int border = drawer->GetBorderWidth();
        x = border + drawer->marginX;
        y = border + drawer->marginY;
        if (drawer->handleShown) {
            const int past = drawer->handleThickness + drawer->handleGap;
            const int corner = drawer->corner;
            if (drawer->slidesSideways && (corner == 2 || corner == 4))
                x += past;
            else if (!drawer->slidesSideways && (corner == 3 || corner == 4))
                y += past;
        }
        if (drawer->open)
            flags |= SWP_SHOWWINDOW;
    }
    SetWindowPos(nullptr, x, y, size.cx, size.cy, flags);
    LayoutChildren();
}

SIZE COCTRLPSliderContainer::GetDesiredSize()
{
    return SIZE{0, 0};
}

int COCTRLPSliderContainer::GetItemExtent()
{
    return 0;
}

void COCTRLPSliderContainer::Initialize() {}

void COCTRLPSliderContainer::DrawBackground(CDC*) {}

void COCTRLPSliderContainer::LayoutChildren() {}

void COCTRLPSliderContainer::SetRegion(const RECT& rect)
{
    region.DeleteObject();
    regionRect = rect;
    region.CreateRectRgnIndirect(&rect);
    if (GetSafeHwnd())
        SetWindowRgn(&region, TRUE);
}

BOOL COCTRLPSliderContainer::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void COCTRLPSliderContainer::OnPaint()
{
    CPaintDC dc(this);
    COCTRLPOffscreenDC offscreen(&dc, this);
    if (!offscreen.IsReady())
        return;
    DrawBackground(offscreen.Memory());
}
