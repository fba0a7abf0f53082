#include "preferences/pages/pref_page_imaging_ext_enable_disable.h"

#include <algorithm>

#include "capture/ixdll_manager.h"
#include "capture/ixdll_selection_dlg.h"
#include "configuration/default_records.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

using qm::capture::GetIXDLLManager;

namespace {
constexpr UINT kSwitchPicture = 191;
constexpr UINT kImagingExtEnableDisableDefaultsPicture = 13072;
constexpr COLORREF kImagingExtEnableDisablePictureTransparent = 0xC0C0C0;
constexpr int kImagingExtEnableDisableRightMargin = 5;
}  // namespace

CPrefPageImagingExt_EnableDisable::CPrefPageImagingExt_EnableDisable() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImagingExt_EnableDisable";
}

CPrefPageImagingExt_EnableDisable::~CPrefPageImagingExt_EnableDisable() = default;

void CPrefPageImagingExt_EnableDisable::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 150);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_switch.Create("Enable/Disable Imaging Extensions", kButton, units(7, 4, 215, 28), this, IDC_SWITCH);
    m_summary.Create("", WS_CHILD | WS_VISIBLE, units(7, 36, 316, 40), this, IDC_SUMMARY);
    m_setAsDefault.Create("Set This Configuration As Default", kButton, units(7, 80, 215, 28), this,
                          IDC_SET_AS_DEFAULT);
    m_useDefault.Create("Use Default Settings", kButton, units(7, 112, 215, 28), this, IDC_USE_DEFAULT);
    m_autoDisable.Create("Auto disable extension that has missing hardware driver or DLLs.",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, units(7, 140, 316, 10), this,
                         IDC_AUTO_DISABLE);
}

BOOL CPrefPageImagingExt_EnableDisable::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_switch.SetBitmap(kSwitchPicture, kImagingExtEnableDisablePictureTransparent);
    m_switch.SetHelpText(OSPTranslate("Enables or disables imaging devices for this specific computer."));
    m_setAsDefault.SetBitmap(kImagingExtEnableDisableDefaultsPicture, kImagingExtEnableDisablePictureTransparent);
    m_setAsDefault.SetHelpText(OSPTranslate("Sets this application's configuration as the default for new users."));
    m_useDefault.SetBitmap(kImagingExtEnableDisableDefaultsPicture, kImagingExtEnableDisablePictureTransparent);
    m_useDefault.SetHelpText(OSPTranslate("Assigns this application the default configuration settings."));
    StyleCheckBox(&m_autoDisable);
    StyleNormalStatic(&m_summary, FALSE, FALSE);
    GetIXDLLManager().LoadExtensions();
    ShowSummary();
    m_useDefault.EnableWindow(CaptureSwitchDefaultsExist());
    m_autoDisable.SetCheck(theConfiguration.m_autoDisableMissingExtensions ? 1 : 0);
    return TRUE;
}

CString CPrefPageImagingExt_EnableDisable::GetSummary() const
{
    const auto& list = GetIXDLLManager().GetOnOffList();
    CString enabled, disabled;
    enabled.Format(OSPTranslate("Enabled IXDLLs: %s").GetString(), list.GetEnabledSummary().GetString());
    disabled.Format(OSPTranslate("Disabled IXDLLs: %s").GetString(), list.GetDisabledSummary().GetString());
    return enabled + "\r\n\r\n" + disabled;
}

void CPrefPageImagingExt_EnableDisable::ShowSummary() { m_summary.SetTextNow(GetSummary()); }

void CPrefPageImagingExt_EnableDisable::OnSwitch()
{
    qm::capture::CIXDLLSelectionDlg dialog(GetIXDLLManager(), this);
    if (dialog.DoModal() == IDOK)
        ShowSummary();
}

void CPrefPageImagingExt_EnableDisable::OnSetAsDefault()
{
    if (!OSPMessageBoxYesNo(OSPTranslate("Set As Default Configuration"), "%s",
                            OSPTranslate("Are you sure that you want to set this configuration as the default?  Any "
                                         "changes you just made to the preferences will be applied before the "
                                         "configuration defaults are set.")
                                .GetString()))
        return;
    SetCaptureSwitchDefaults();
    m_useDefault.EnableWindow(CaptureSwitchDefaultsExist());
}

void CPrefPageImagingExt_EnableDisable::OnUseDefault()
{
    if (!CaptureSwitchDefaultsExist())
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Assign The Default Configuration?"), "%s",
                            OSPTranslate("Are you sure that you want to use the default configuration?").GetString()))
        return;
    // Reading the site's list reconciles it with this computer's plug-ins
    // (its own added switched on, ones it lacks dropped) before it is saved.
    if (AssignCaptureSwitchDefaults())
        ShowSummary();
}

BOOL CPrefPageImagingExt_EnableDisable::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SWITCH:
            OnSwitch();
            return TRUE;
        case IDC_SET_AS_DEFAULT:
            OnSetAsDefault();
            return TRUE;
        case IDC_USE_DEFAULT:
            OnUseDefault();
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

void CPrefPageImagingExt_EnableDisable::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    if (!m_summary.GetSafeHwnd())
        return;
    CRect client, rect;
    GetClientRect(&client);
    m_summary.GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.right = std::max(rect.left, client.right - kImagingExtEnableDisableRightMargin);
    m_summary.MoveWindow(rect, FALSE);
}

BOOL CPrefPageImagingExt_EnableDisable::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int32_t autoDisable = m_autoDisable.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_autoDisableMissingExtensions = autoDisable;
    });
    return TRUE;
}

void CPrefPageImagingExt_EnableDisable::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Enable/Disable Imaging Extensions"), "");
}
