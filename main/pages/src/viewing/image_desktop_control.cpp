/*
 * Adds a close button to an image viewer and turns a click on it into a message to the window that
 * holds the viewer. The message is posted, not sent, so the command handler can return before the
 * receiver deletes this control.
 */
#include "pages/image_desktop_control.h"

#include "controls/button_slider_container.h"
#include "controls/sliding_drawer.h"
#include "utility/translator.h"

void CImageDesktopControl::AttachToDesktop(CWnd* window, UINT message)
{
    CreateToolbar();
    m_desktop = window;
    m_desktopHandle = window ? window->GetSafeHwnd() : nullptr;
    m_closeMessage = message;
    COCTRLPButtonSliderContainer* buttons = GetToolbarButtons(OIPIV_TOOLBAR_RIGHT);
    // The receiver is stored by now, so RequestClose works even without a right toolbar.
    if (!buttons)
        return;
    if (COCTRLPSliderCtrl* drawer = GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT))
        drawer->ShowWindow(SW_SHOWNA);
    buttons->ShowWindow(SW_SHOWNA);
    buttons->AddButtonById(147, kCloseCommand, 0xC0C0C0, OSPTranslate("Closes this image."), FALSE);
    // The base shows a drawer only once its panel holds a button.
    ShowToolbars(OIPIV_TOOLBAR_RIGHT);
    LayoutToolbars(TRUE);
}

void CImageDesktopControl::RequestClose()
{
    if (m_desktopHandle && m_closeMessage)
        ::PostMessage(m_desktopHandle, m_closeMessage, reinterpret_cast<WPARAM>(this),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL CImageDesktopControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kCloseCommand) {
        RequestClose();
        return TRUE;
    }
    return COIPImageViewerControl::OnCommand(wParam, lParam);
}
