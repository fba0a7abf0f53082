// The viewer's toolbar: two sliding drawers in the bottom corners, each with
// a button container, the buttons that the button mask asks for, and the
// tool tips of the drawers' handles.
#include "imaging_ui/image_viewer_control.h"

#include "controls/button_slider_container.h"
#include "controls/sliding_drawer.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "utility_ui/background_set.h"
#include "utility/translator.h"

namespace {

// Posted to the viewer by a paint that found no toolbar.
constexpr UINT kBuildToolbarMessage = WM_USER + 101;

// Colour passed as the transparent one for each standard button's bitmap, the full-screen exit
// button included.
constexpr COLORREF kTransparent = RGB(192, 192, 192);

// One row ties a command to the mask bit that switches its button on, the name of its bitmap and
// its tip. The tip is held untranslated and goes through OSPTranslate when the button is added, so
// a toolbar keeps the wording it was built with.
struct StandardButton {
    UINT commandId;
    DWORD bit;
    const char* bitmap;
    const char* tip;
};

// In the order in which they are added.
const StandardButton kStandardButtons[] = {
    {OIPIV_CMD_FREE_ZOOM, OIPIV_BUTTON_FREE_ZOOM, "IDB_OIPIMAGEVIEWERCTRL_FREEZOOM",
     "Enables you to magnifiy the image by clicking with the left and right mouse buttons.\nLeft-click zooms in.\n"
     "Right-click zooms out.\nMiddle click zooms-to-fit.\nScroll wheel zooms in and out.\nClicking-and-holding either "
     "button while moving the mouse up and down zooms in and out."},
    {OIPIV_CMD_ZOOM_OUT, OIPIV_BUTTON_ZOOM_OUT, "IDB_OIPIMAGEVIEWERCTRL_ZOOMOUT",
     "Reduces the magnification of the image"},
    {OIPIV_CMD_ZOOM_TO_FIT, OIPIV_BUTTON_ZOOM_TO_FIT, "IDB_OIPIMAGEVIEWERCTRL_ZOOMTOFIT",
     "Magnifies the image so that the entire image is visible."},
    {OIPIV_CMD_ZOOM_IN, OIPIV_BUTTON_ZOOM_IN, "IDB_OIPIMAGEVIEWERCTRL_ZOOMIN", "Increases the magnification of the image"},
    {OIPIV_CMD_FULL_SCREEN, OIPIV_BUTTON_FULL_SCREEN, "IDB_OIPIMAGEVIEWERCTRL_FULLSCREEN",
     "Displays the image in a full-screen window."},
    {OIPIV_CMD_BRIGHTNESS_CONTRAST, OIPIV_BUTTON_BRIGHTNESS_CONTRAST, "IDB_OIPIMAGEVIEWERCTRL_BC",
     "Enables you to change the brightness/contrast of the image by clicking-and-dragging with the left mouse button "
     "or by tapping-and-dragging on the screen."},
    {OIPIV_CMD_GAMMA, OIPIV_BUTTON_GAMMA, "IDB_OIPIMAGEVIEWERCTRL_GAMMA",
     "Enables you to change the gamma of the image by clicking-and-dragging with the left mouse button or by "
     "tapping-and-dragging on the screen."},
    {OIPIV_CMD_SPOT_MAGNIFIER, OIPIV_BUTTON_SPOT_MAGNIFIER, "IDB_OIPIMAGEVIEWERCTRL_SPOTMAG",
     "Enables you to magnify part of the image by clicking-and-dragging with the left mouse button or by "
     "tapping-and-dragging on the screen.  Double-clicking will enable you to change the size and magnification of "
     "the spot.  Right-clicking will leave an enhanced spot on the screen."},
    {OIPIV_CMD_SPOT_ENHANCE, OIPIV_BUTTON_SPOT_ENHANCE, "IDB_OIPIMAGEVIEWERCTRL_SPOTENHANCE",
     "Localized contrast enhancement that enables you to enhance part of the image by clicking-and-dragging with the "
     "left mouse button or by tapping-and-dragging on the screen.  Double-clicking will enable you to change the size "
     "of the spot.  Right-clicking will leave an enhanced spot on the screen."},
    {OIPIV_CMD_IMAGE_OPERATIONS, OIPIV_BUTTON_IMAGE_OPERATIONS, "IDB_OIPIMAGEVIEWERCTRL_IMAGEOP",
     "Enables you to perform various image operations on the displayed image."},
    {OIPIV_CMD_PAN, OIPIV_BUTTON_PAN, "IDB_OIPIMAGEVIEWERCTRL_PAN",
     "Enables you to pan the image by clicking-and-dragging with the left mouse button or by tapping-and-dragging on "
     "the screen."},
};

// All viewers' drawers share one background of the process-wide set.
const COSPBackground* SharedToolbarBackground()
{
    COSPBackgroundSet& set = OSPGetBackgroundSet();
    // The lookup comes first so that the set gets this background once: the first toolbar adds it,
    // and later ones find the same object by its two ids. The gradient is set only on a newly
    // added one. The result can be null, and MakeDrawer then leaves the drawer without a
    // background of its own.
    COSPBackground* background = set.Find(OIPIV_TOOLBAR_BACKGROUND_ID1, OIPIV_TOOLBAR_BACKGROUND_ID2);
    if (!background) {
        background = set.AddColor(OIPIV_TOOLBAR_BACKGROUND_ID1, OIPIV_TOOLBAR_BACKGROUND_ID2, RGB(255, 255, 255));
        if (background)
            background->SetGradient(RGB(64, 64, 64), RGB(0, 0, 0), COIPGradientImage::kVertical);
    }
    return background;
}

}  // namespace

// Takes exactly one toolbar bit. Both bits together, zero or a drawer not yet built give null, so
// callers holding a mask loop over the single bits and test the result.
COCTRLPSliderCtrl* COIPImageViewerControl::GetToolbarDrawer(DWORD which) const
{
    return which == OIPIV_TOOLBAR_LEFT ? m_leftDrawer.get() : which == OIPIV_TOOLBAR_RIGHT ? m_rightDrawer.get() : nullptr;
}

COCTRLPButtonSliderContainer* COIPImageViewerControl::GetToolbarButtons(DWORD which) const
{
    return which == OIPIV_TOOLBAR_LEFT    ? m_leftButtons.get()
           : which == OIPIV_TOOLBAR_RIGHT ? m_rightButtons.get()
                                          : nullptr;
}

void COIPImageViewerControl::RequestToolbar()
{
    // The flag keeps repeated paints from queuing a message each. It is set only when there is a
    // window to post to, so a request made too early does not block a later one. The message's
    // handler and DestroyToolbar clear it.
    if (m_toolbarRequested || !GetSafeHwnd())
        return;
    m_toolbarRequested = true;
    // Posting returns at once, so the child windows are created from the message loop and not in
    // the middle of the paint that asked for them.
    PostMessage(kBuildToolbarMessage, 0, 0);
}

// Builds a drawer and its container in local pointers and hands them over only at the end. When
// Create fails, both of the caller's pointers stay as they were, so a drawer never appears without
// its container.
void COIPImageViewerControl::MakeDrawer(std::unique_ptr<COCTRLPSliderCtrl>& drawer,
                                        std::unique_ptr<COCTRLPButtonSliderContainer>& buttons, int corner, UINT id,
                                        const COSPBackground* background)
{
    auto newDrawer = std::make_unique<COCTRLPSliderCtrl>();
    auto newButtons = std::make_unique<COCTRLPButtonSliderContainer>();
    if (background) {
        newDrawer->SetBackground(background);
        newButtons->SetBackground(background);
    }
    if (!newDrawer->Create(this, newButtons.get(), corner, id)) {
        // The container goes before the drawer here too, the order that DestroyToolbar keeps.
        newButtons.reset();
        newDrawer.reset();
        return;
    }
    newDrawer->SetAnimated(TRUE);
    newDrawer->SetHandleThickness(20);
    newDrawer->SetHandleGap(0);
    newDrawer->SetOffset(0, 3);
    newDrawer->SetMargins(1, 1);
    newDrawer->SetFrameStyle(COCTRLPSliderCtrl::kPenFrame);
    newDrawer->SetFrameColor(RGB(64, 64, 64));
    newDrawer->SetFrameWidth(1);
    newDrawer->SetShowArrow(TRUE);
    newDrawer->SetArrowColor(RGB(255, 255, 255));
    // The full-screen viewer starts with its right drawer open; the left one gets no such call.
    if (m_fullScreenViewer && corner == COCTRLPSliderCtrl::kBottomRight)
        newDrawer->Expand(FALSE);
    // The callback text makes the tool tip ask for its wording when it is about to show, which
    // OnNotify answers. Drawers built while tips are off are registered later by SetToolTips, so
    // the two can come in either order.
    if (m_toolTip)
        m_toolTip->AddTool(newDrawer.get(), LPSTR_TEXTCALLBACK);
    // The orientation is handed over only here, which is why a change of it destroys the toolbar
    // and builds it again.
    newDrawer->slidesSideways = m_toolbarHorizontal ? TRUE : FALSE;
    newButtons->SetHorizontal(m_toolbarHorizontal);
    newButtons->SetTargetWindow(this);
    newButtons->SetButtonSize(40, 40);
    newButtons->SetSeparatorSize(5);
    newButtons->SetToolTips(m_toolTip != nullptr);
    newButtons->SetCollapseAfterClick(false);
    drawer = std::move(newDrawer);
    buttons = std::move(newButtons);
}

void COIPImageViewerControl::AddStandardButtons(COCTRLPButtonSliderContainer& buttons)
{
    // The exit button stands first, set off by a separator, and does not depend on the button
    // mask: a full-screen viewer with an empty mask still offers a way out.
    if (m_fullScreenViewer) {
        buttons.AddButton("IDB_OIPIMAGEVIEWERCTRL_FULLSCREENEXIT", OIPIV_CMD_FULL_SCREEN, kTransparent,
                          OSPTranslate("Exits full screen view."), FALSE);
        buttons.AddSeparator();
    }
    for (const StandardButton& button : kStandardButtons) {
        // The mask is read only while the buttons are added, so a changed mask shows only after a
        // rebuild.
        if (!IsToolbarButtonEnabled(button.bit, 0))
            continue;
        // The full-screen viewer has its exit button in place of this one.
        if (button.commandId == OIPIV_CMD_FULL_SCREEN && m_fullScreenViewer)
            continue;
        // The last argument is what AddToolbarButton calls dropWithoutBitmap; among the standard
        // buttons it is true for free zoom alone.
        buttons.AddButton(button.bitmap, button.commandId, kTransparent, OSPTranslate(button.tip),
                          button.commandId == OIPIV_CMD_FREE_ZOOM);
    }
}

void COIPImageViewerControl::CreateToolbar()
{
    // An existing right drawer marks the toolbar as built, so repeated calls from the posted
    // message, ExpandToolbars or an orientation change do nothing more.
    if (!m_toolbarEnabled || m_autoFit || m_rightDrawer || !GetSafeHwnd())
        return;
    const COSPBackground* background = SharedToolbarBackground();
    MakeDrawer(m_rightDrawer, m_rightButtons, COCTRLPSliderCtrl::kBottomRight, 1000, background);
    if (!m_leftDrawer)
        MakeDrawer(m_leftDrawer, m_leftButtons, COCTRLPSliderCtrl::kBottomLeft, 1001, background);
    // Both drawers are made, but only the chosen one receives the standard buttons. With
    // m_leftDrawerToolbar set, the left is chosen and the right is hidden; otherwise the left is
    // hidden and waits for AddToolbarButton to show it.
    COCTRLPSliderCtrl* chosen = m_leftDrawerToolbar ? m_leftDrawer.get() : m_rightDrawer.get();
    COCTRLPSliderCtrl* other = m_leftDrawerToolbar ? m_rightDrawer.get() : m_leftDrawer.get();
    COCTRLPButtonSliderContainer* buttons = m_leftDrawerToolbar ? m_leftButtons.get() : m_rightButtons.get();
    if (buttons)
        AddStandardButtons(*buttons);
    if (other)
        other->ShowWindow(SW_HIDE);
    // Shown again when its drawer places it while open.
    if (buttons)
        buttons->ShowWindow(SW_HIDE);
    // A mask that lets no button through leaves the container empty, and the drawer is hidden so
    // that no handle leads to nothing.
    if (chosen && (!buttons || buttons->entries.empty()))
        chosen->ShowWindow(SW_HIDE);
    // New children bring the viewer no size message of their own, so its size handler is called
    // directly.
    OnSize(0, 0, 0);
}

// Clears the request flag too, so the next paint can ask for a new toolbar. A build message still
// in the queue does no harm: CreateToolbar returns when the toolbar already exists. Buttons added
// through AddToolbarButton go with the left container, and a rebuild brings back only the standard
// ones.
void COIPImageViewerControl::DestroyToolbar()
{
    m_toolbarRequested = false;
    // The tools are removed while the drawers still exist, because the tool tip knows each of them
    // by its window.
    if (m_toolTip) {
        if (m_leftDrawer)
            m_toolTip->DelTool(m_leftDrawer.get());
        if (m_rightDrawer)
            m_toolTip->DelTool(m_rightDrawer.get());
    }
    // The containers live inside the drawers' windows: they go first.
    m_leftButtons.reset();
    m_rightButtons.reset();
    m_leftDrawer.reset();
    m_rightDrawer.reset();
}

// Adds to the left drawer whichever drawer holds the standard buttons, and gives FALSE until the
// toolbar has been built. The drawer and container are shown first because CreateToolbar may have
// hidden them.
BOOL COIPImageViewerControl::AddToolbarButton(const char* bitmapName, UINT commandId, COLORREF transparent,
                                              const char* tip, BOOL dropWithoutBitmap)
{
    if (!m_leftDrawer || !m_leftButtons)
        return FALSE;
    m_leftDrawer->ShowWindow(SW_SHOWNA);
    m_leftButtons->ShowWindow(SW_SHOWNA);
    const BOOL added = m_leftButtons->AddButton(bitmapName, commandId, transparent, tip, dropWithoutBitmap) != nullptr;
    OnSize(0, 0, 0);
    return added;
}

// Works as AddToolbarButton does, with the bitmap named by its resource number.
BOOL COIPImageViewerControl::AddToolbarButtonById(UINT bitmapId, UINT commandId, COLORREF transparent,
                                                  const char* tip, BOOL dropWithoutBitmap)
{
    if (!m_leftDrawer || !m_leftButtons)
        return FALSE;
    m_leftDrawer->ShowWindow(SW_SHOWNA);
    m_leftButtons->ShowWindow(SW_SHOWNA);
    const BOOL added =
        m_leftButtons->AddButtonById(bitmapId, commandId, transparent, tip, dropWithoutBitmap) != nullptr;
    OnSize(0, 0, 0);
    return added;
}

void COIPImageViewerControl::SetToolbarOptions(BOOL enable, BOOL leftDrawer, DWORD buttons, DWORD moreButtons)
{
    // Compared before the members are overwritten, and with the BOOLs reduced to true or false:
    // enable = 2 against a stored true is no change, so the drawers stay.
    const bool changed = m_toolbarEnabled != (enable != FALSE) || m_leftDrawerToolbar != (leftDrawer != FALSE) ||
                         m_toolbarButtons != buttons || m_moreToolbarButtons != moreButtons;
    m_toolbarEnabled = enable != FALSE;
    m_leftDrawerToolbar = leftDrawer != FALSE;
    m_toolbarButtons = buttons;
    m_moreToolbarButtons = moreButtons;
    // Rebuilt with the new options at the next paint; the same options keep
    // the toolbar as it is (open or closed).
    if (changed)
        DestroyToolbar();
    if (!m_redrawSuspended && GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::SetBuiltInFullScreen(BOOL builtIn)
{
    m_builtInFullScreen = builtIn != FALSE;
    DestroyToolbar();
    if (!m_redrawSuspended && GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::SetToolbarVertical()
{
    // Asking for the present orientation returns early, so an open drawer is not closed by a
    // rebuild.
    if (!m_toolbarHorizontal)
        return;
    m_toolbarHorizontal = false;
    DestroyToolbar();
    // Built at once and not at the next paint. The new orientation must already be stored, since
    // MakeDrawer reads it; CreateToolbar itself checks for the window and the options.
    CreateToolbar();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::SetToolbarHorizontal()
{
    if (m_toolbarHorizontal)
        return;
    m_toolbarHorizontal = true;
    DestroyToolbar();
    CreateToolbar();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::SetToolTips(BOOL on)
{
    if (!on) {
        if (m_toolTip) {
            m_toolTip->DestroyWindow();
            m_toolTip.reset();
        }
    } else if (!m_toolTip && GetSafeHwnd()) {
        auto tip = std::make_unique<CToolTipCtrl>();
        // The control stays local until Create succeeds, so a non-null m_toolTip means a created
        // tool tip to the other methods.
        if (tip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
            if (m_leftDrawer)
                tip->AddTool(m_leftDrawer.get(), LPSTR_TEXTCALLBACK);
            if (m_rightDrawer)
                tip->AddTool(m_rightDrawer.get(), LPSTR_TEXTCALLBACK);
            tip->Activate(TRUE);
            m_toolTip = std::move(tip);
        }
    }
    // The containers are told what came of the request, not what was asked: when the window is
    // missing or Create fails, on is TRUE but shown is false.
    const bool shown = m_toolTip != nullptr;
    if (m_leftButtons)
        m_leftButtons->SetToolTips(shown);
    if (m_rightButtons)
        m_rightButtons->SetToolTips(shown);
}

void COIPImageViewerControl::ExpandToolbars(BOOL expand, DWORD which)
{
    // Builds the toolbar without waiting for the posted message, so that there are drawers to
    // move. If the options forbid one, the pointers stay null and the loop passes over them.
    CreateToolbar();
    for (DWORD bit : {OIPIV_TOOLBAR_LEFT, OIPIV_TOOLBAR_RIGHT}) {
        COCTRLPSliderCtrl* drawer = (which & bit) ? GetToolbarDrawer(bit) : nullptr;
        if (!drawer)
            continue;
        if (expand)
            drawer->Expand(FALSE);
        else
            drawer->Collapse(FALSE);
    }
}

void COIPImageViewerControl::LayoutToolbars(BOOL layoutContainers)
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // An empty client returns before the size is recorded. A window going from 800 by 600 to
    // nothing and back finds its old size still stored, and its drawers, which were not moved
    // meanwhile, stay put.
    if (client.IsRectEmpty())
        return;
    // A drawer's place follows from the client size and its own state (which
    // places it when it changes): zooms and scrolls by position that keep the
    // size leave it where it is, without the repaint a move costs. Callers
    // that may have moved it (a scroll that moves the children) pass TRUE.
    if (!layoutContainers && client.Width() == m_toolbarLayoutSize.cx && client.Height() == m_toolbarLayoutSize.cy)
        return;
    m_toolbarLayoutSize = client.Size();
    if (m_leftDrawer)
        m_leftDrawer->Reposition(layoutContainers);
    if (m_rightDrawer)
        m_rightDrawer->Reposition(layoutContainers);
}

// Only hides the windows; the drawers and their buttons remain for ShowToolbars to bring back.
void COIPImageViewerControl::HideToolbars(DWORD which)
{
    for (DWORD bit : {OIPIV_TOOLBAR_LEFT, OIPIV_TOOLBAR_RIGHT}) {
        COCTRLPSliderCtrl* drawer = (which & bit) ? GetToolbarDrawer(bit) : nullptr;
        if (drawer && drawer->GetSafeHwnd())
            drawer->ShowWindow(SW_HIDE);
    }
}

void COIPImageViewerControl::ShowToolbars(DWORD which)
{
    for (DWORD bit : {OIPIV_TOOLBAR_LEFT, OIPIV_TOOLBAR_RIGHT}) {
        COCTRLPSliderCtrl* drawer = (which & bit) ? GetToolbarDrawer(bit) : nullptr;
        COCTRLPButtonSliderContainer* buttons = GetToolbarButtons(bit);
        // A drawer without buttons stays hidden even when asked for, the rule CreateToolbar
        // follows as well.
        if (drawer && drawer->GetSafeHwnd() && buttons && !buttons->entries.empty())
            drawer->ShowWindow(SW_SHOWNA);
    }
}

// One visible drawer among those asked for is enough for TRUE.
BOOL COIPImageViewerControl::IsToolbarVisible(DWORD which) const
{
    for (DWORD bit : {OIPIV_TOOLBAR_LEFT, OIPIV_TOOLBAR_RIGHT}) {
        COCTRLPSliderCtrl* drawer = (which & bit) ? GetToolbarDrawer(bit) : nullptr;
        if (drawer && drawer->GetSafeHwnd() && drawer->IsWindowVisible())
            return TRUE;
    }
    return FALSE;
}

CRect COIPImageViewerControl::GetToolbarButtonRect(UINT commandId) const
{
    // Only the drawer with the standard buttons is searched. The rectangle is in screen
    // coordinates, and an empty one means that the button was not found or has no window.
    const COCTRLPButtonSliderContainer* buttons = m_leftDrawerToolbar ? m_leftButtons.get() : m_rightButtons.get();
    COCTRLPButton* button = buttons ? buttons->FindButton(commandId) : nullptr;
    CRect rect;
    if (button && button->GetSafeHwnd())
        button->GetWindowRect(&rect);
    return rect;
}

CPoint COIPImageViewerControl::GetToolbarMenuPoint(UINT commandId) const
{
    const CRect rect = GetToolbarButtonRect(commandId);
    // The menu opens at the button's lower left corner: a button from (100, 500) to (140, 540)
    // gives (100, 540). Without a button the point of the current message serves instead.
    if (rect.IsRectEmpty())
        return OSPGetMessagePoint();
    return CPoint(rect.left, rect.bottom);
}

BOOL COIPImageViewerControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Only a text request from the viewer's own tool tip is handled here. The code must be checked
    // before lParam is read as the larger NMTTDISPINFO, as other notifications carry other
    // structures.
    if (!header || header->code != TTN_GETDISPINFO || !m_toolTip || header->hwndFrom != m_toolTip->GetSafeHwnd())
        return COWPScrollWnd::OnNotify(wParam, lParam, result);
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    // The tools were added by window, so the id in the header is the window's handle.
    const HWND tool = reinterpret_cast<HWND>(header->idFrom);
    const bool isDrawer = (m_leftDrawer && tool == m_leftDrawer->GetSafeHwnd()) ||
                          (m_rightDrawer && tool == m_rightDrawer->GetSafeHwnd());
    // Kept in a member because the tool tip reads the text through the pointer after this method
    // has returned; a local string would be gone by then.
    m_toolTipText = isDrawer ? OSPTranslate("Expands or collapses the corresponding toolbar.") : CString();
    info->lpszText = const_cast<LPSTR>(m_toolTipText.GetString());
    m_toolTip->SetMaxTipWidth(600);
    if (result)
        *result = 0;
    return TRUE;
}

// The message that builds the toolbar after a paint.
void COIPImageViewerControl::MapToolbarMessages()
{
    MapMessage(kBuildToolbarMessage, [this](WPARAM, LPARAM) {
        // Cleared before anything else, so that a message which builds nothing, for instance with
        // no image displayed, leaves later paints free to ask again.
        m_toolbarRequested = false;
        if (m_displayImage)
            CreateToolbar();
        return LRESULT(0);
    });
}
