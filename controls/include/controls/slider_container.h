// The panel inside a sliding drawer: the drawer slides in and out from a
// corner of its parent and the container holds what it shows. Classes
// derived from it say how large they want to be and lay out their children.
#pragma once

#include "platform/ui/gdi_region.h"
#include "platform/ui/wnd.h"

class COCTRLPSliderCtrl;

class COCTRLPSliderContainer : public CWnd {
public:
    COCTRLPSliderContainer() = default;
    ~COCTRLPSliderContainer() override;

    // Made as a child of the drawer, then Initialize; false (the drawer
    // forgotten) when the window cannot be made.
    bool Create(COCTRLPSliderCtrl* owningDrawer);
    // Lays out the children, takes the desired size and sits inside the
    // drawer's frame and margins, past its handle; shown while the drawer is open.
    void UpdatePosition();

    virtual SIZE GetDesiredSize();
    // How long the drawer makes its handle (plus its frame and margins).
    virtual int GetItemExtent();
    virtual void Initialize();
    virtual void DrawBackground(CDC* dc);
    virtual void LayoutChildren();
    // The window region becomes this rectangle (the part of the panel the
    // drawer shows).
    virtual void SetRegion(const RECT& rect);

    COCTRLPSliderCtrl* drawer = nullptr;
    CRgn region;
    RECT regionRect{};

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
};
