// The pixels a window's device contexts draw on (dc_window.cpp).
//
// A window on the screen keeps no image of its own while it is only drawn
// in its paints: each paint borrows a scratch image (scratch_images.h) for
// its erase step and OnPaint and shows it. Drawing outside a paint (a window
// DC, or a paint DC made outside a paint) must see and keep the window's
// pixels, so from the first such drawing the window keeps an image of its
// own, made from what it shows, until it hides. A window not on the screen
// (never shown, or drawn into an image while hidden) keeps the image of its
// paints, since nothing else holds what they drew.
#pragma once

class CWnd;
class QImage;
class QWidget;

namespace qm::platform::ui::detail {

// The image the erase step and a paint DC in OnPaint draw on; null without
// a widget.
QImage* PaintSurfaceOf(CWnd* window);
// The window's own image, made now from what the window shows if it had
// none (in its own paint: what the paint drew so far); null without a widget.
QImage* KeptSurfaceOf(CWnd* window);
// The image drawn on in this paint or kept, for showing; null when none.
QImage* ShownSurfaceOf(CWnd* window);
// Whether the window keeps an image of its own.
bool KeepsSurface(QWidget* widget);
// The paint of the widget ended: the scratch it borrowed goes back.
void EndPaintSurface(QWidget* widget);

}  // namespace qm::platform::ui::detail
