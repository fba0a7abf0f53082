// The viewer's toolbar commands, its image-operations menu, clipboard copies
// and the full-screen frame.
#include <cstring>

#include "imaging/crop.h"
#include "imaging/dib_conversions.h"
#include "imaging/emboss.h"
#include "imaging/histogram_tone.h"
#include "imaging_ui/image_viewer_control.h"
#include "imaging/rotate_custom.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/clipboard.h"
#include "utility_ui/screen_capture.h"
#include "utility/translator.h"
#include "utility_ui/window_class.h"
#include "utility_ui/window_placement.h"

// ---- toolbar commands ----

void COIPImageViewerControl::OnZoomToFitButton()
{
    DropProcessedImage();
    ZoomToFit();
    // While redrawing is suspended, or before the window exists, the new state is kept but no
    // repaint is requested.
    if (!m_redrawSuspended && GetSafeHwnd())
        Invalidate(FALSE);
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
    // Linked viewers get the zoom step as a command code: 3 for fit, 2 for in, 1 for out. The
    // mouse handlers send the same codes for their click zooms, so the numbers must stay in step.
    ForwardMessageToLinked(WM_COMMAND, 3, 0);
}

void COIPImageViewerControl::OnZoomInButton()
{
    ZoomBy(1.5);
    ForwardMessageToLinked(WM_COMMAND, 2, 0);
}

void COIPImageViewerControl::OnZoomOutButton()
{
    // Exact inverse of the zoom-in factor, so one step in and one step out cancel: 0.8 goes to 1.2
    // and back to 0.8, as long as no zoom limit steps in.
    ZoomBy(1.0 / 1.5);
    ForwardMessageToLinked(WM_COMMAND, 1, 0);
}

void COIPImageViewerControl::OnPanButton()
{
    DropProcessedImage();
    SetMouseMode(OIPIV_MODE_PAN, TRUE);
    if (!m_redrawSuspended && GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::OnFreeZoomButton()
{
    DropProcessedImage();
    SetMouseMode(OIPIV_MODE_FREE_ZOOM, TRUE);
    if (!m_redrawSuspended && GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::OnSpotMagnifierButton()
{
    DropProcessedImage();
    SetMouseMode(OIPIV_MODE_MAGNIFIER_SPOT, TRUE);
    if (!m_redrawSuspended && GetSafeHwnd())
        Invalidate(FALSE);
}

// Gives the enhance and colorize spots a picture with a palette to swap; DrawSpot leaves images
// above 8 bits per pixel without a spot. The conversion starts from the source image, not from
// what is displayed. If it fails, the display image stays as it was.
void COIPImageViewerControl::MakeDisplayGrey()
{
    if (!m_displayImage || !m_sourceImage)
        return;
    if (m_displayImage->GetBitsPerPixel() == 8 && m_displayImage->HasGrayscalePalette())
        return;
    if (COIPImage* grey = OIPConvertTo8BitGray(m_sourceImage, nullptr))
        ReplaceDisplayImage(grey);
}

void COIPImageViewerControl::OnSpotEnhanceButton()
{
    SetMouseMode(OIPIV_MODE_ENHANCE_SPOT, TRUE);
    DropProcessedImage();
    // Comes after the drop because it may install a new display image, which has to be the one
    // that remains.
    MakeDisplayGrey();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::OnBrightnessContrastButton()
{
    SetMouseMode(OIPIV_MODE_BRIGHTNESS_CONTRAST, TRUE);
    if (m_sourceImage) {
        // The mode starts from a fresh copy of the source, so the drag that follows does not build
        // on an earlier operation. A failed clone leaves the current display image in place.
        if (COIPImage* copy = m_sourceImage->Clone(TRUE))
            ReplaceDisplayImage(copy);
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::OnGammaButton()
{
    SetMouseMode(OIPIV_MODE_GAMMA, TRUE);
    if (m_sourceImage) {
        if (COIPImage* copy = m_sourceImage->Clone(TRUE))
            ReplaceDisplayImage(copy);
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::OnFullScreenButton()
{
    // Inside a full-screen frame the button leaves it. Elsewhere the viewer either opens its own
    // frame or, with the built-in one turned off, leaves the job to the host through a
    // notification.
    if (m_fullScreenViewer) {
        ExitFullScreen();
    } else if (m_builtInFullScreen) {
        // FALSE means that the frame only borrows the display image. This viewer still owns it and
        // has to close the frame before deleting the image, as RunImageOperation does.
        COIPImageViewerControlFullScreenWnd::ShowFullScreen(m_displayImage, m_palette, this, &m_background, FALSE);
    } else {
        DropProcessedImage();
        Notify(OIPIV_NOTIFY_FULL_SCREEN, SelfParam());
        if (GetSafeHwnd())
            Invalidate(FALSE);
    }
}

void COIPImageViewerControl::ExitFullScreen()
{
    // Posted rather than called directly: the frame reacts to the character by destroying itself
    // and this viewer with it, so the handler running now must return first.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CHAR, VK_ESCAPE, 0);
}

void COIPImageViewerControl::OnImageOperationsButton()
{
    // Makes OnSetCursor show the arrow instead of the mode cursor for as long as the menu is up.
    m_menuUp = true;
    const CPoint at = GetToolbarMenuPoint(10);
    const int id = TrackImageOperationsMenu(at.x, at.y, this);
    m_menuUp = false;
    RunImageOperation(id);
}

// Returns the chosen id without acting on it. A dismissed menu gives 0 and a failed setup gives
// -1; RunImageOperation ignores both.
int COIPImageViewerControl::TrackImageOperationsMenu(int x, int y, CWnd* window)
{
    if (!window)
        return -1;
    CMenu menu;
    CMenu spectra;
    if (!menu.CreatePopupMenu() || !spectra.CreatePopupMenu())
        return -1;
    auto item = [&](CMenu& m, UINT id, const char* text) { m.AppendMenu(MF_STRING, id, OSPTranslate(text)); };
    item(menu, 1, "&Original Image");
    menu.AppendMenu(MF_SEPARATOR);
    item(menu, 5, "&Copy Image To Clipboard");
    item(menu, 14, "&Copy Display To Clipboard");
    menu.AppendMenu(MF_SEPARATOR);
    item(menu, 6, "&Area Select");
    item(menu, 7, "Clear Selected Area");
    menu.AppendMenu(MF_SEPARATOR);
    item(menu, 2, "&Invert");
    item(menu, 4, "&Auto Brightness/Contrast");
    item(menu, 3, "&Emboss");
    menu.AppendMenu(MF_SEPARATOR);
    item(menu, 13, "Spot In&vert");
    item(menu, 8, "&Spot Colorize");
    // Same id as the entry in the main menu, so both lead to the standard spectrum. Ids 8 to 12
    // are also the values stored in m_colorizeSpectrum and read by DrawSpot.
    item(spectra, 8, "Spot Colorize - &Standard");
    item(spectra, 9, "Spot Colorize - &Fire");
    item(spectra, 10, "Spot Colorize - &Ice");
    item(spectra, 11, "Spot Colorize - &RedGreenBlue");
    item(spectra, 12, "Spot Colorize - &GreenRedBlue");
    // The parent menu takes over the submenu handle and destroys it along with itself. Detach
    // keeps the spectra object from destroying the same handle a second time.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(spectra.Detach()),
                    OSPTranslate("&Other Spot Colorize Spectrums"));
    return menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, window);
}

void COIPImageViewerControl::RunImageOperation(int id)
{
    auto invalidate = [this](BOOL erase) {
        if (!m_redrawSuspended && GetSafeHwnd())
            Invalidate(erase);
    };
    switch (id) {
    case 1:
        SetMouseMode(OIPIV_MODE_PAN, TRUE);
        // The display pointer may be the source pointer itself. It is deleted only when the two
        // differ, and after the full-screen frame that may be borrowing it has been closed.
        if (m_displayImage != m_sourceImage) {
            CloseFullScreen();
            delete m_displayImage;
            m_displayImage = m_sourceImage;
        }
        invalidate(FALSE);
        break;
    case 2:
        // Works on the picture as displayed, so it adds to earlier operations. Emboss and auto
        // brightness/contrast below start again from the source and replace them.
        if (m_displayImage)
            ReplaceDisplayImage(OIPInvert(m_displayImage, nullptr));
        invalidate(FALSE);
        break;
    case 3:
        if (m_sourceImage)
            ReplaceDisplayImage(OIPEmboss(m_sourceImage, 135.0, 45.0, 0.85, nullptr));
        invalidate(FALSE);
        break;
    case 4:
        if (m_sourceImage)
            ReplaceDisplayImage(OIPAutoBrightnessContrast(m_sourceImage, nullptr));
        invalidate(FALSE);
        break;
    case 5: CopyImageToClipboard(); break;
    case 14: CopyDisplayToClipboard(); break;
    case 6:
        SetMouseMode(OIPIV_MODE_SELECT, TRUE);
        invalidate(FALSE);
        break;
    case 7:
        // The timer goes first, since each tick draws the selection frame straight onto the
        // window. The repaint then erases the background, to clear what was drawn over it.
        m_selectionTimer.Stop();
        m_selection.SetRectEmpty();
        m_lineStart = m_lineEnd = CPoint();
        Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
        invalidate(TRUE);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        // Stored before anything is drawn, because DrawSpot picks its colour table by this id.
        m_colorizeSpectrum = id;
        SetMouseMode(OIPIV_MODE_COLORIZE_SPOT, TRUE);
        DropProcessedImage();
        MakeDisplayGrey();
        invalidate(FALSE);
        break;
    case 13:
        SetMouseMode(OIPIV_MODE_INVERT_SPOT, TRUE);
        DropProcessedImage();
        invalidate(FALSE);
        break;
    default: break;
    }
}

// Lets the host veto a copy. The message is sent, not posted, because the answer is needed now:
// zero stops the copy. Without a notification target the copy goes ahead.
BOOL COIPImageViewerControl::AskBeforeCopy()
{
    if (!m_notifyHandle || !m_notifyMessage)
        return TRUE;
    return ::SendMessage(m_notifyHandle, m_notifyMessage, OIPIV_NOTIFY_BEFORE_COPY, SelfParam()) != 0;
}

void COIPImageViewerControl::CopyImageToClipboard()
{
    if (!m_displayImage || !AskBeforeCopy())
        return;
    std::unique_ptr<COIPImage> cropped;
    const COIPImage* image = m_displayImage;
    if (!m_selection.IsRectEmpty()) {
        // The selection is held in image coordinates, so it can be cropped directly whatever the
        // zoom. If the crop fails, the whole image is copied.
        cropped.reset(OIPCrop(m_displayImage, m_selection.left, m_selection.top, m_selection.right,
                              m_selection.bottom, nullptr));
        if (cropped)
            image = cropped.get();
    }
    if (HGLOBAL dib = image->CreateGlobalDIB(nullptr, 0)) {
        // On success the memory block no longer belongs to this code and must not be freed here.
        // On failure it still does.
        if (!OSPCopyDIBToClipboard(dib, TRUE))
            GlobalFree(dib);
    }
    Notify(OIPIV_NOTIFY_COPIED, SelfParam());
}

void COIPImageViewerControl::CopyDisplayToClipboard()
{
    if (!m_displayImage || !AskBeforeCopy())
        return;
    // Taken from the window rather than from the image, so the copy has the size and zoom seen on
    // the screen.
    std::unique_ptr<COIPImage> captured = OSPCaptureWindow(GetWidget());
    if (captured) {
        if (HGLOBAL dib = captured->CreateGlobalDIB(nullptr, 0)) {
            if (!OSPCopyDIBToClipboard(dib, TRUE))
                GlobalFree(dib);
        }
    }
    Notify(OIPIV_NOTIFY_COPIED, SelfParam());
}

// ---- the full-screen frame ----

BOOL COIPImageViewerControlFullScreenWnd::ShowFullScreen(COIPImage* image, CPalette* palette, CWnd* sourceViewer,
                                                         COSPBackground* background, BOOL takeOwnership)
{
    if (!sourceViewer || !sourceViewer->GetSafeHwnd())
        return FALSE;
    MONITORINFO monitor{};
    // GetMonitorInfo fails unless the structure size is filled in beforehand.
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfo(MonitorFromWindow(sourceViewer->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor))
        return FALSE;
    if (!OWPRegisterWindowClass("COIPImageViewerControlFullScreenWnd", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr,
                                nullptr, nullptr, nullptr))
        return FALSE;
    auto* frame = new COIPImageViewerControlFullScreenWnd;
    frame->m_viewer = std::make_unique<COIPImageViewerControl>();
    if (!frame->CreateEx(0, "COIPImageViewerControlFullScreenWnd", "", WS_POPUP | WS_DLGFRAME, monitor.rcMonitor,
                         nullptr, 0)) {
        delete frame;
        return FALSE;
    }
    COIPImageViewerControl* viewer = frame->m_viewer.get();
    CRect client;
    frame->GetClientRect(&client);
    if (!viewer->Create(client, frame, 1, WS_CHILD | WS_VISIBLE)) {
        // No delete here: destroying the window leads to PostNcDestroy, which frees the viewer and
        // the frame.
        frame->DestroyWindow();
        return FALSE;
    }
    viewer->SetToolbarOptions(TRUE, FALSE, 0xFFFFFFFFu, 0xFFFFFFFFu);
    if (background) {
        viewer->GetBackground().CopyFrom(background);
        viewer->Invalidate(TRUE);
    }
    viewer->SetImage(image, palette, TRUE, takeOwnership);
    viewer->SetFullScreenViewer(TRUE);
    // Any window may act as the source, but only another viewer has tooltip and toolbar settings
    // to carry over and can remember the frame.
    if (auto* source = dynamic_cast<COIPImageViewerControl*>(sourceViewer)) {
        if (source->HasToolTips())
            viewer->SetToolTips(TRUE);
        if (!source->IsToolbarHorizontal())
            viewer->SetToolbarVertical();
        // A source viewer that replaces its images closes this frame first.
        if (!takeOwnership)
            source->SetFullScreenWindow(frame->GetSafeHwnd());
    }
    RECT placed = monitor.rcMonitor;
    OSPFitRectToMonitor(placed, nullptr, FALSE);
    ::SetWindowPos(frame->GetSafeHwnd(), HWND_TOPMOST, placed.left, placed.top, placed.right - placed.left,
                        placed.bottom - placed.top, SWP_SHOWWINDOW);
    // The first client size was read before the frame got its final place. It is read again so
    // that the viewer fills the frame, and BestFit comes last because it depends on that size.
    frame->GetClientRect(&client);
    viewer->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
    viewer->BestFit();
    return TRUE;
}

void COIPImageViewerControlFullScreenWnd::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_ESCAPE) {
        DestroyWindow();
        return;
    }
    CWnd::OnChar(ch, repeat, flags);
}

void COIPImageViewerControlFullScreenWnd::PostNcDestroy()
{
    // The viewer's window normally goes down with its parent, so it is destroyed here only if it
    // still exists.
    if (m_viewer && m_viewer->GetSafeHwnd())
        m_viewer->DestroyWindow();
    m_viewer.reset();
    // The frame owns itself and must therefore be created with new, as ShowFullScreen does.
    // Nothing may touch a member after this line.
    delete this;
}
