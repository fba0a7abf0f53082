// A memory DC holding a compatible bitmap the size of an area, copied back
// to the target when it goes out of scope: owner-drawn items and custom
// paint handlers compose their picture off screen so a repaint never shows
// a half-drawn face.
#pragma once

#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

class COCTRLPOffscreenDC {
public:
    // Draw into Memory() at (0, 0); on destruction the picture lands on the
    // target at `destination`. An empty area, a missing target or a failed
    // allocation leaves the helper not ready, and nothing is copied back.
    COCTRLPOffscreenDC(CDC* target, const CRect& area, CPoint destination = CPoint(0, 0))
        : target(target), width(area.Width()), height(area.Height()), destination(destination)
    {
        if (target == nullptr || area.IsRectEmpty() || !memory.CreateCompatibleDC(target) ||
            !bitmap.CreateCompatibleBitmap(target, width, height))
            return;
        previousBitmap = memory.SelectObject(&bitmap);
        ready = true;
    }

    // The whole client area of `window`: what a buffered paint handler fills.
    COCTRLPOffscreenDC(CDC* target, const CWnd* window) : COCTRLPOffscreenDC(target, ClientRectOf(window)) {}

    ~COCTRLPOffscreenDC()
    {
        if (!ready)
            return;
        target->BitBlt(destination.x + copied.left, destination.y + copied.top, copied.Width(), copied.Height(),
                       &memory, copied.left, copied.top, SRCCOPY);
        // Deselect before the bitmap and DC are destroyed, in reverse order.
        if (previousFont)
            memory.SelectObject(previousFont);
        memory.SelectObject(previousBitmap);
    }

    COCTRLPOffscreenDC(const COCTRLPOffscreenDC&) = delete;
    COCTRLPOffscreenDC& operator=(const COCTRLPOffscreenDC&) = delete;

    bool IsReady() const { return ready; }
    CDC* Memory() { return &memory; }

    // A paint clipped to a part of the area copies back only that part
    // (in the memory DC's coordinates); the rest of the target stays as is.
    void CopyBackOnly(const CRect& part) { copied = part; }

    // A fresh memory DC starts with the stock font; callers whose drawing
    // measures text in the item's font take the target's over. Returns the
    // font (null when the target has none); the original is restored before
    // the bitmap is released.
    CFont* UseTargetFont()
    {
        CFont* font = target->GetCurrentFont();
        if (font != nullptr)
            previousFont = memory.SelectObject(font);
        return font;
    }

private:
    static CRect ClientRectOf(const CWnd* window)
    {
        CRect client;
        window->GetClientRect(&client);
        return client;
    }

    CDC* target;
    int width;
    int height;
    CPoint destination;
    CRect copied{0, 0, width, height};
    CDC memory;
    CBitmap bitmap;
    CBitmap* previousBitmap = nullptr;
    CFont* previousFont = nullptr;
    bool ready = false;
};
