#include "tintfilter/msg_sink_dlg.h"

#include <QCoreApplication>

#include "plugin_frame/plugin_module.h"
#include "tintfilter/vendor_texts.h"
#include "tintfilter/vis_sdk.h"
#include "utility/last_error.h"
#include "utility/string_functions_build.h"
#include "utility/translator.h"

namespace tintfilter {

bool CMsgSinkDlg::s_sdkFailed = false;

CMsgSinkDlg::CMsgSinkDlg() : CDialog(IDD, nullptr)
{
    SetTemplateCaption("Vendor MSG Sink");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU);
}

BOOL CMsgSinkDlg::CreateHidden()
{
    // The plug-in's windows are guests of the host's window system; it never
    // makes the process's application itself (the host's would then be the guest).
    if (!QCoreApplication::instance())
        return FALSE;
    if (!Create(IDD, nullptr))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CMsgSinkDlg::CreateControls()
{
    CRect client(0, 0, 186, 90);
    MapDialogRect(client);
    SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMsgSinkDlg::OnLibraryReport(WPARAM index)
{
    if (!VendorLibraryFailureCounts(index))
        return;
    qm::plugin_frame::PluginModule::SetError(VendorLibraryText(index));
    s_sdkFailed = true;
}

void CMsgSinkDlg::OnErrorReport(WPARAM code)
{
    const CString text = OSPTranslate(VendorErrorText(code));
    OSPAppendFormatWithSeparator(OSPLastError, "\n", "%s", static_cast<const char*>(text));
}

BOOL CMsgSinkDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == kVisLibraryReport || message == kVisErrorReport) {
        if (message == kVisLibraryReport)
            OnLibraryReport(wParam);
        else
            OnErrorReport(wParam);
        *result = 1;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace tintfilter
