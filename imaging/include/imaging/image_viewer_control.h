// COIPImageViewerControl: the scrolling, zooming child window that shows one
// image. It maps image pixels to window pixels, zooms on a ladder or freely,
// paints through an off-screen bitmap, reports to its owner with one message
// (codes 1 to 12 in wParam), and carries the mouse modes and image tools
// (pan, zoom, colour pick and probe, spots, brightness/contrast and gamma
// drags, selection and line), the image-operations menu and the full-screen
// window. Derived views override the virtual operations.
#pragma once

#include <memory>
#include <vector>

#include "controls/text_overlay.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "utility/background.h"
#include "utility/marching_ants.h"
#include "utility/message_pump.h"
#include "utility/scroll_window.h"
#include "utility/window_timer.h"

class CPalette;

// Notification codes (wParam of the owner's message).
constexpr WPARAM OIPIV_NOTIFY_VIEW_CHANGED = 1;
constexpr WPARAM OIPIV_NOTIFY_PAINTED = 2;
constexpr WPARAM OIPIV_NOTIFY_COLOR_PICKED = 3;
constexpr WPARAM OIPIV_NOTIFY_COLOR_PROBED = 4;
constexpr WPARAM OIPIV_NOTIFY_FULL_SCREEN = 5;
constexpr WPARAM OIPIV_NOTIFY_MOUSE_MODE = 6;
constexpr WPARAM OIPIV_NOTIFY_SELECTION = 7;
constexpr WPARAM OIPIV_NOTIFY_LINE = 8;
constexpr WPARAM OIPIV_NOTIFY_COPIED = 9;
constexpr WPARAM OIPIV_NOTIFY_BEFORE_COPY = 10;
constexpr WPARAM OIPIV_NOTIFY_COMMAND = 11;
constexpr WPARAM OIPIV_NOTIFY_KEY = 12;

// Linked viewers receive the free-zoom drag's factor (a 32-bit float in lParam).
constexpr UINT OIPIV_MSG_FREE_ZOOM = WM_USER + 100;

// Mouse modes.
enum : int {
    OIPIV_MODE_PAN = 0,
    OIPIV_MODE_FREE_ZOOM = 1,
    OIPIV_MODE_DROPPER = 2,
    OIPIV_MODE_PROBE = 3,
    OIPIV_MODE_CLICK_ZOOM = 4,
    OIPIV_MODE_MAGNIFIER_SPOT = 5,
    OIPIV_MODE_ENHANCE_SPOT = 6,
    OIPIV_MODE_COLORIZE_SPOT = 7,
    OIPIV_MODE_INVERT_SPOT = 8,
    OIPIV_MODE_BRIGHTNESS_CONTRAST = 9,
    OIPIV_MODE_GAMMA = 10,
    OIPIV_MODE_SELECT = 11,
    OIPIV_MODE_LINE = 12,
    OIPIV_MODE_TEMPORARY_PAN_FIRST = 1000,
};

// The process-wide spot defaults that new viewers start with.
int OIPGetDefaultSpotRadius();
int OIPGetDefaultMagnifierFactor();
void OIPSetSpotDefaults(int radius, int factor);

class COIPImageViewerControl : public COWPScrollWnd {
public:
    // One mouse event: client point, image point clamped and unclamped.
    struct MouseRecord {
        CPoint client;
        CPoint image;
        CPoint imageUnclamped;
    };

    COIPImageViewerControl();
    ~COIPImageViewerControl() override;

    // Registers the class "COIPImageViewerControl" (CS_VREDRAW | CS_HREDRAW |
    // CS_DBLCLKS) and makes the window; centring of small content is on.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle = 0) override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    virtual void SetAutoFit(BOOL autoFit) { m_autoFit = autoFit != FALSE; }
    virtual void SetToolbarOptions(BOOL enable, BOOL leftDrawer, DWORD buttons, DWORD moreButtons);
    virtual void SetBuiltInFullScreen(BOOL builtIn) { m_builtInFullScreen = builtIn != FALSE; }
    virtual void SuspendRedraw(BOOL suspend);
    virtual void SetFocusOnHover(BOOL focus) { m_focusOnHover = focus != FALSE; }
    virtual void SetRestoreSourceOnTool(BOOL restore) { m_restoreSourceOnTool = restore != FALSE; }
    virtual void SetNotifyWindow(CWnd* window, UINT message);
    // Returns 0. With take ownership the viewer deletes the image (and the
    // palette) when it is replaced, cleared or the viewer goes.
    virtual int SetImage(COIPImage* image, CPalette* palette, BOOL resetZoom, BOOL takeOwnership);
    virtual void SetPalette(CPalette* palette);
    virtual void ClearImage();
    virtual BOOL IsShowing(const COIPImage* image) const { return image != nullptr && image == m_displayImage; }
    virtual void ClearImageIfShowing(const COIPImage* image);
    virtual void SetMouseMode(int mode, BOOL notify);
    virtual BOOL IsMouseMode(int mode) const { return mode == m_mouseMode; }
    virtual COIPImage* GetDisplayImage() const { return m_displayImage; }
    virtual COIPImage* GetSourceImage() const { return m_sourceImage; }
    // A new image of the visible part (the caller owns it); null without window or image.
    virtual COIPImage* GetVisibleImage();
    virtual void ZoomToFit();
    virtual void BestFit();
    virtual void ZoomActualSize();
    virtual void SetZoom(double zoom, BOOL snap);
    virtual double GetZoom() const { return m_zoom; }
    virtual CPoint GetImageOffset() const;
    virtual CPoint GetViewCentre() const;
    virtual void CentreOnImagePoint(CPoint point);
    virtual void SetSpotSize(int radius) { m_spotRadius = radius; }
    virtual int GetSpotSize() const { return m_spotRadius; }
    virtual void SetSpotFactor(int factor) { m_magnifierFactor = factor; }
    virtual int GetSpotFactor() const { return m_magnifierFactor; }
    virtual void SetOverlay(BOOL show, COLORREF colour, const char* topLeft);
    virtual void SetOverlayTopLeft(const char* text);
    virtual void SetOverlayBottomLeft(const char* text);
    virtual void SetOverlayTopRight(const char* text);
    virtual COCTRLPTextOverlay* GetOverlay() { return &m_overlay; }
    virtual BOOL GetBrightnessContrast(int* brightness, int* contrast) const;
    virtual BOOL GetGamma(double* gamma, double* gamma2) const;
    virtual void SyncScrollFrom(COIPImageViewerControl* other, BOOL notify);
    virtual CRect GetSelection() const { return m_selection; }
    virtual void GetLine(POINT* start, POINT* end) const;
    virtual CPoint GetLastImagePoint() const { return m_lastImagePoint; }
    virtual CRect GetImageScreenRect() const;
    virtual void ScrollBy(int dx, int dy);
    virtual BOOL HasLinkedViewers() const { return m_hasLinks; }
    virtual void LinkViewers(COIPImageViewerControl* other);
    virtual int UnlinkViewer(COIPImageViewerControl* other);
    virtual void UnlinkAllViewers();
    virtual void DrawImage(CDC* dc, const RECT* clip);
    virtual void DrawSelection(CDC* dc, BOOL animated);
    virtual void DrawSelectionOnWindow(BOOL animated);
    virtual void DrawLine(CDC* dc);
    virtual void DrawLineOnWindow();
    virtual void RedrawImageRect(int left, int top, int right, int bottom);
    virtual void RedrawImageArea(POINT first, POINT second);
    virtual CPoint ClientToImage(int x, int y, BOOL clamp, double offset) const;
    virtual CRect ClientRectToImage(const RECT& rect, BOOL clamp) const;
    virtual CRect ClientPointsToImageRect(int x1, int y1, int x2, int y2, BOOL clamp) const;
    virtual CPoint ImageToClient(int x, int y) const;
    virtual CRect ImageRectToClient(const RECT& rect) const;
    virtual void SnapClientRect(const RECT& client, RECT* clientOut, RECT* imageOut) const;
    virtual CRect GetImageClientRect() const;
    virtual CRect GetSpotUpdateRect(int oldX, int oldY, int newX, int newY) const;
    virtual BOOL UpdateContentSize();
    virtual BOOL IsToolbarButtonEnabled(DWORD bits, DWORD moreBits) const;
    virtual BOOL IsOutsideClient(POINT screen) const;
    virtual BOOL IsPointInWindow(POINT screen, CWnd* window) const;
    virtual void DrawMagnifierSpot(int oldX, int oldY, int newX, int newY);
    virtual void DrawEnhanceSpot(int oldX, int oldY, int newX, int newY);
    virtual void DrawColorizeSpot(int oldX, int oldY, int newX, int newY);
    virtual void DrawInvertSpot(int oldX, int oldY, int newX, int newY);
    virtual int TrackSpotSizeAndFactorMenu(int x, int y, CWnd* window, int size, int factor);
    virtual int TrackSpotSizeMenu(int x, int y, CWnd* window, int size);
    virtual int TrackImageOperationsMenu(int x, int y, CWnd* window);
    virtual CPoint GetToolbarMenuPoint(UINT commandId) const;
    virtual void SetBrightnessContrast(int brightness, int contrast);
    virtual void SetGamma(double gamma, double gamma2);
    virtual void ExitFullScreen();
    virtual BOOL IsLinkedViewerForwarding() const;
    virtual void SetForwarding(BOOL forwarding) { m_forwarding = forwarding != FALSE; }
    virtual void LinkViewer(COIPImageViewerControl* other);
    virtual void ForwardMessageToLinked(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void ForwardMouseModeToLinked(int mode);
    virtual void ForwardZoomToFitToLinked();
    virtual void ForwardBestFitToLinked();
    virtual void ForwardActualSizeToLinked();
    virtual void ForwardBrightnessContrastToLinked(int brightness, int contrast);
    virtual void ForwardGammaToLinked(double gamma, double gamma2);
    virtual void ForwardScrollByToLinked(int dx, int dy);
    virtual void InvalidateLinked();

    // The toolbar commands (ids 1 to 11) and the image-operations menu.
    virtual void OnZoomToFitButton();
    virtual void OnZoomInButton();
    virtual void OnZoomOutButton();
    virtual void OnPanButton();
    virtual void OnFreeZoomButton();
    virtual void OnSpotMagnifierButton();
    virtual void OnSpotEnhanceButton();
    virtual void OnFullScreenButton();
    virtual void OnBrightnessContrastButton();
    virtual void OnGammaButton();
    virtual void OnImageOperationsButton();
    // Runs one item of the image-operations menu (what OnImageOperationsButton
    // does with the chosen id).
    virtual void RunImageOperation(int id);

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnMButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBeforeScroll(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) override;
    void OnAfterScroll(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) override;

    // The full-screen viewer inside a full-screen frame.
    BOOL IsFullScreenViewer() const { return m_fullScreenViewer; }
    void SetFullScreenViewer(BOOL fullScreen) { m_fullScreenViewer = fullScreen != FALSE; }
    int GetColorizeSpectrum() const { return m_colorizeSpectrum; }
    COSPBackground& GetBackground() { return m_background; }
    const MouseRecord& GetMouseRecord(int index) const { return m_records[index]; }
    HWND GetFullScreenWindow() const { return m_fullScreenFrame; }
    void SetFullScreenWindow(HWND frame) { m_fullScreenFrame = frame; }

protected:
    void Notify(WPARAM code, LPARAM value);
    LPARAM SelfParam() const { return reinterpret_cast<LPARAM>(GetSafeHwnd()); }
    MouseRecord Record(CPoint point) const;
    void DeleteImages();
    void CloseFullScreen();
    void ReplaceDisplayImage(COIPImage* image);
    void DropProcessedImage();
    void MakeDisplayGrey();
    void ZoomBy(double factor);
    void DrawSpot(int kind, int oldX, int oldY, int newX, int newY);
    void PanTo(CPoint point);
    void CopyImageToClipboard();
    void CopyDisplayToClipboard();
    BOOL AskBeforeCopy();

    // The mouse records, in order.
    enum { kLeftDown, kLeftUp, kLeftDouble, kRightDown, kRightUp, kRightDouble, kMove, kPreviousMove, kRecords };

    CWnd* m_notifyWindow = nullptr;
    HWND m_notifyHandle = nullptr;
    UINT m_notifyMessage = 0;
    int m_mouseMode = 0;
    HCURSOR m_modeCursor = nullptr;
    bool m_restoreSourceOnTool = false;
    bool m_toolbarHorizontal = true;
    bool m_overlayShown = false;
    COCTRLPTextOverlay m_overlay;
    COIPImage* m_displayImage = nullptr;
    COIPImage* m_sourceImage = nullptr;
    CPalette* m_palette = nullptr;
    bool m_greyPalette = false;
    bool m_ownsImages = false;
    bool m_autoFit = false;
    double m_zoom = 1.0;
    bool m_imageFits = false;
    bool m_redrawSuspended = false;
    bool m_focusOnHover = true;
    COSPMouseTracker m_mouseTracker;
    bool m_panning = false;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_middleDown = false;
    bool m_moved = false;
    MouseRecord m_records[kRecords]{};
    CPoint m_dragStart;
    CRect m_dragClientRect;
    CPoint m_lastImagePoint;
    bool m_clickZoomCancelled = false;
    bool m_spotActive = false;
    int m_colorizeSpectrum = 0;
    int m_brightness = 0;
    int m_contrast = 0;
    double m_gamma = 0;
    double m_gamma2 = 0;
    COSPBackground m_background;
    bool m_toolbarEnabled = true;
    DWORD m_toolbarButtons = 0xFFFFFFFFu;
    DWORD m_moreToolbarButtons = 0xFFFFFFFFu;
    bool m_leftDrawerToolbar = true;
    bool m_builtInFullScreen = true;
    bool m_fullScreenViewer = false;
    bool m_menuUp = false;
    int m_spotRadius;
    int m_magnifierFactor;
    CRect m_selection;
    CPoint m_lineStart;
    CPoint m_lineEnd;
    COSPMarchingAnts m_selectionFrame;
    COSPTimer m_selectionTimer;
    std::vector<COIPImageViewerControl*> m_linkedViewers;
    bool m_forwarding = false;
    bool m_hasLinks = false;
    // The full-screen frame showing this viewer's images, while it is open.
    HWND m_fullScreenFrame = nullptr;
    // The off-screen bitmap of the paints, kept between them.
    std::unique_ptr<CBitmap> m_paintBitmap;
};

// The top-most frame that shows an image over a whole monitor in a viewer of
// its own; Esc (or the viewer's exit button) closes it.
class COIPImageViewerControlFullScreenWnd : public CWnd {
public:
    // Opens the frame on the monitor nearest the source viewer; FALSE without
    // a source viewer or when a window cannot be made.
    static BOOL ShowFullScreen(COIPImage* image, CPalette* palette, CWnd* sourceViewer, COSPBackground* background,
                               BOOL takeOwnership);
    COIPImageViewerControl* GetViewer() const { return m_viewer.get(); }

    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void PostNcDestroy() override;

private:
    std::unique_ptr<COIPImageViewerControl> m_viewer;
};
