// The hidden window the vendor SDK reports to while it initialises: a
// companion library that failed to load (0x900) and vendor error codes
// (0x901). It keeps the reports in the last error and a failure flag that
// the apply exports read and clear. It exists for the SDK's initialisation
// only.
#pragma once

#include "platform/ui/dialog.h"

namespace tintfilter {

class CMsgSinkDlg : public CDialog {
public:
    static constexpr UINT IDD = 11001;

    CMsgSinkDlg();
    // Makes the dialog, hidden, without a parent; FALSE when the host has
    // no window system.
    BOOL CreateHidden();

    static bool SdkFailed() { return s_sdkFailed; }
    static void ClearSdkFailed() { s_sdkFailed = false; }

    // The handlers, also reached without a window (the SDK may report to
    // the main window when the sink could not be made).
    static void OnLibraryReport(WPARAM index);
    static void OnErrorReport(WPARAM code);

protected:
    void CreateControls() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    static bool s_sdkFailed;
};

}  // namespace tintfilter
