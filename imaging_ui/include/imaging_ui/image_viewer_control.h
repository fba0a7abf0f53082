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
#include "utility_ui/background.h"
#include "utility_ui/marching_ants.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/scroll_window.h"
#include "utility_ui/window_timer.h"

class COCTRLPButtonSliderContainer;
class COCTRLPSliderCtrl;
class CPalette;
class CToolTipCtrl;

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

// The two toolbar drawers, as the bits of ExpandToolbars, ShowToolbars,
// HideToolbars and IsToolbarVisible.
constexpr DWORD OIPIV_TOOLBAR_LEFT = 1;
constexpr DWORD OIPIV_TOOLBAR_RIGHT = 2;

// Bits of the first toolbar button mask (SetToolbarOptions).
constexpr DWORD OIPIV_BUTTON_ZOOM_IN = 1;
constexpr DWORD OIPIV_BUTTON_ZOOM_OUT = 2;
constexpr DWORD OIPIV_BUTTON_ZOOM_TO_FIT = 4;
constexpr DWORD OIPIV_BUTTON_FULL_SCREEN = 8;
constexpr DWORD OIPIV_BUTTON_BRIGHTNESS_CONTRAST = 16;
constexpr DWORD OIPIV_BUTTON_GAMMA = 32;
constexpr DWORD OIPIV_BUTTON_SPOT_MAGNIFIER = 64;
constexpr DWORD OIPIV_BUTTON_SPOT_ENHANCE = 128;
constexpr DWORD OIPIV_BUTTON_IMAGE_OPERATIONS = 256;
constexpr DWORD OIPIV_BUTTON_PAN = 512;
constexpr DWORD OIPIV_BUTTON_FREE_ZOOM = 1024;

// The toolbar's command ids (WM_COMMAND to the viewer).
constexpr UINT OIPIV_CMD_ZOOM_OUT = 1;
constexpr UINT OIPIV_CMD_ZOOM_IN = 2;
constexpr UINT OIPIV_CMD_ZOOM_TO_FIT = 3;
constexpr UINT OIPIV_CMD_PAN = 4;
constexpr UINT OIPIV_CMD_SPOT_MAGNIFIER = 5;
constexpr UINT OIPIV_CMD_SPOT_ENHANCE = 6;
constexpr UINT OIPIV_CMD_FULL_SCREEN = 7;
constexpr UINT OIPIV_CMD_BRIGHTNESS_CONTRAST = 8;
constexpr UINT OIPIV_CMD_GAMMA = 9;
constexpr UINT OIPIV_CMD_IMAGE_OPERATIONS = 10;
constexpr UINT OIPIV_CMD_FREE_ZOOM = 11;

// The identifiers of the drawers' shared background in the process-wide set.
constexpr int OIPIV_TOOLBAR_BACKGROUND_ID1 = 0x62938746;
constexpr int OIPIV_TOOLBAR_BACKGROUND_ID2 = 0x1908;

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
    virtual void SetBuiltInFullScreen(BOOL builtIn);
    // On: one balloon tip for the drawers' handles; the button containers
    // show their buttons' tips. Off: no tips.
    virtual void SetToolTips(BOOL on);
    // Builds the toolbar when needed, then opens or closes the chosen drawers at once.
    virtual void ExpandToolbars(BOOL expand, DWORD which);
    virtual void SuspendRedraw(BOOL suspend);
    virtual void SetFocusOnHover(BOOL focus) { m_focusOnHover = focus != FALSE; }
    virtual void SetToolbarVertical();
    virtual void SetToolbarHorizontal();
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
    BOOL IsOverlayShown() const { return m_overlayShown; }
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
    // Adds a button to the left drawer (derived views' own buttons, after
    // CreateToolbar); FALSE without that drawer or when it refuses the button.
    virtual BOOL AddToolbarButton(const char* bitmapName, UINT commandId, COLORREF transparent, const char* tip,
                                  BOOL dropWithoutBitmap);
    virtual BOOL AddToolbarButtonById(UINT bitmapId, UINT commandId, COLORREF transparent, const char* tip,
                                      BOOL dropWithoutBitmap);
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
    // Both drawers with their button containers; the buttons of the mask go
    // into the left drawer, or the right one when the left-drawer flag is off.
    virtual void CreateToolbar();
    virtual void DestroyToolbar();
    virtual BOOL IsToolbarButtonEnabled(DWORD bits, DWORD moreBits) const;
    virtual void LayoutToolbars(BOOL layoutContainers);
    virtual void HideToolbars(DWORD which);
    // Shows the chosen drawers that hold at least one entry.
    virtual void ShowToolbars(DWORD which);
    virtual BOOL IsToolbarVisible(DWORD which) const;
    virtual BOOL IsOutsideClient(POINT screen) const;
    virtual BOOL IsPointInWindow(POINT screen, CWnd* window) const;
    virtual void DrawMagnifierSpot(int oldX, int oldY, int newX, int newY);
    virtual void DrawEnhanceSpot(int oldX, int oldY, int newX, int newY);
    virtual void DrawColorizeSpot(int oldX, int oldY, int newX, int newY);
    virtual void DrawInvertSpot(int oldX, int oldY, int newX, int newY);
    virtual int TrackSpotSizeAndFactorMenu(int x, int y, CWnd* window, int size, int factor);
    virtual int TrackSpotSizeMenu(int x, int y, CWnd* window, int size);
    virtual int TrackImageOperationsMenu(int x, int y, CWnd* window);
    // Screen rectangle of the button with that command id in the drawer that
    // holds the toolbar; empty when there is none.
    virtual CRect GetToolbarButtonRect(UINT commandId) const;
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
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnBeforeScroll(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) override;
    void OnAfterScroll(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) override;

    // The full-screen viewer inside a full-screen frame.
    BOOL IsFullScreenViewer() const { return m_fullScreenViewer; }
    void SetFullScreenViewer(BOOL fullScreen) { m_fullScreenViewer = fullScreen != FALSE; }
    int GetColorizeSpectrum() const { return m_colorizeSpectrum; }
    COSPBackground& GetBackground() { return m_background; }
    const MouseRecord& GetMouseRecord(int index) const { return m_records[index]; }
    HWND GetFullScreenWindow() const { return m_fullScreenFrame; }
    BOOL IsToolbarHorizontal() const { return m_toolbarHorizontal; }
    BOOL HasToolTips() const { return m_toolTip != nullptr; }
    // The viewer's tool tip, drawers and button containers stay the viewer's:
    // the tip lives until SetToolTips(FALSE), the others until DestroyToolbar
    // (which new options, a new orientation and the window's end call).
    CToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }
    // The drawer (OIPIV_TOOLBAR_LEFT or _RIGHT) and its button container; null before CreateToolbar.
    COCTRLPSliderCtrl* GetToolbarDrawer(DWORD which) const;
    COCTRLPButtonSliderContainer* GetToolbarButtons(DWORD which) const;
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
    void AddStandardButtons(COCTRLPButtonSliderContainer& buttons);
    void MakeDrawer(std::unique_ptr<COCTRLPSliderCtrl>& drawer, std::unique_ptr<COCTRLPButtonSliderContainer>& buttons,
                    int corner, UINT id, const COSPBackground* background);
    // The drawers are built after the paint that needs them: building moves
    // and shows child windows, which must not happen inside a paint.
    void RequestToolbar();
    void MapToolbarMessages();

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
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    CString m_toolTipText;
    std::unique_ptr<COCTRLPSliderCtrl> m_leftDrawer;
    std::unique_ptr<COCTRLPSliderCtrl> m_rightDrawer;
    std::unique_ptr<COCTRLPButtonSliderContainer> m_leftButtons;
    std::unique_ptr<COCTRLPButtonSliderContainer> m_rightButtons;
    bool m_toolbarRequested = false;
    // The client size the drawers were last placed for.
    CSize m_toolbarLayoutSize;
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
