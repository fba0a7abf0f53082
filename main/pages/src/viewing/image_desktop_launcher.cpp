/*
 * Keeps one image desktop window for the whole program and passes images to it. The dialog object
 * sits in a function-local static, and the methods test it through GetDesktop, which counts an
 * object whose window has gone as no desktop. Show can therefore build a new one after the user
 * closes the window, while Refresh opens or closes it to match the configuration.
 */
#include "pages/image_desktop_launcher.h"

#include <memory>

#include "configuration/program_configuration.h"
#include "dicom_adapters/image_wrapper.h"
#include "pages/image_desktop_dlg.h"
#include "platform/ui/ui_application.h"

namespace {

std::unique_ptr<CImageDesktopDlg>& Held()
{
    static std::unique_ptr<CImageDesktopDlg> desktop;
    return desktop;
}

}  // namespace

CImageDesktopDlg* CImageDesktopLauncher::GetDesktop()
{
    CImageDesktopDlg* desktop = Held().get();
    return desktop && desktop->GetSafeHwnd() ? desktop : nullptr;
}

void CImageDesktopLauncher::Show(CWnd* parent)
{
    if (GetDesktop())
        return;
    // Its window ended by itself (the close box): a new one in its place.
    Held().reset();
    auto desktop = std::make_unique<CImageDesktopDlg>();
    if (!desktop->Create(CImageDesktopDlg::IDD, parent))
        return;
    desktop->ShowWindow(SW_SHOW);
    // Showing places a new window over its owner: the last place wins.
    desktop->RestorePlacement();
    // Stored only once the window exists: after a failed Create the holder stays empty and the
    // local pointer frees the dialog.
    Held() = std::move(desktop);
}

void CImageDesktopLauncher::Close()
{
    if (CImageDesktopDlg* desktop = GetDesktop())
        desktop->DestroyWindow();
    Held().reset();
}

void CImageDesktopLauncher::Refresh(CWnd* parent)
{
    if (theConfiguration.m_imageDesktopOption != 0)
        Show(parent);
    else
        Close();
}

BOOL CImageDesktopLauncher::ContainsWindow(CWnd* window)
{
    CImageDesktopDlg* desktop = GetDesktop();
    if (!desktop || !window || !window->GetSafeHwnd())
        return FALSE;
    return window->GetSafeHwnd() == desktop->GetSafeHwnd() || desktop->IsChild(window);
}

void CImageDesktopLauncher::ForwardImage(CWnd* dropWindow, CKoDicomImageWrapper* wrapper)
{
    if (!wrapper || !ContainsWindow(dropWindow))
        return;
    // ContainsWindow has just found a live desktop, so GetDesktop is not null here.
    GetDesktop()->AddImage(wrapper->GetFrameImage(0), *wrapper);
}

void CImageDesktopLauncher::AddImage(CKoDicomImageWrapper* wrapper)
{
    Show(AfxGetMainWnd());
    if (CImageDesktopDlg* desktop = GetDesktop(); desktop && wrapper)
        desktop->AddImage(wrapper->GetFrameImage(0), *wrapper);
}
