/*
 * Switches the automatic search for data servers on or off and sets the port it uses. The check
 * box drives the page: OnCommand catches its click, and OnEnableClicked enables or greys the port
 * field and its label to match. SaveOptions stores both values first and checks the port
 * afterwards, and only while the option is on.
 */
#include "preferences/pages/pref_page_dicom_auto_discover.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
// A UDP port; a larger number would reach the socket cut to another port.
constexpr UINT kHighestPort = 65535;
}  // namespace

CPrefPageDICOM_AutoDiscover::CPrefPageDICOM_AutoDiscover() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDICOM_AutoDiscover";
}

CPrefPageDICOM_AutoDiscover::~CPrefPageDICOM_AutoDiscover() = default;

void CPrefPageDICOM_AutoDiscover::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 40);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_enable.Create("Enable auto-discover for KRM Data Servers when performing actions*",
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, units(7, 4, 316, 12), this, IDC_ENABLE);
    m_portLabel.Create("Auto-Dicovery Port*:", WS_CHILD | WS_VISIBLE, units(17, 22, 90, 10), this, IDC_PORT_LABEL);
    // ES_NUMBER keeps letters from being typed but sets no upper limit, so SaveOptions still has
    // to check the range.
    m_port.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, units(110, 20, 60, 13),
                  this, IDC_PORT);
}

BOOL CPrefPageDICOM_AutoDiscover::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_enable);
    StyleBoldStatic(&m_portLabel, FALSE, TRUE);
    m_enable.SetCheck(theConfiguration.m_discoveryOption ? 1 : 0);
    SetDlgItemInt(IDC_PORT, static_cast<UINT>(theConfiguration.m_discoveryPort), FALSE);
    // Setting the check from code sends no BN_CLICKED, so the port field has to be brought in line
    // here.
    OnEnableClicked();
    return TRUE;
}

void CPrefPageDICOM_AutoDiscover::OnEnableClicked()
{
    const BOOL enabled = m_enable.GetCheck() != 0;
    m_portLabel.EnableWindow(enabled);
    m_port.EnableWindow(enabled);
}

BOOL CPrefPageDICOM_AutoDiscover::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // An automatic check box toggles itself before it sends BN_CLICKED, so OnEnableClicked already
    // reads the new state.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ENABLE) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnEnableClicked();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageDICOM_AutoDiscover::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int enabled = m_enable.GetCheck() ? 1 : 0;
    // No success flag is asked for: an empty or unreadable field comes back as 0, which the check
    // below refuses.
    const UINT port = GetDlgItemInt(IDC_PORT, nullptr, FALSE);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_discoveryOption = enabled;
        fields.m_discoveryPort = static_cast<int32_t>(port);
    });
    // 65535 is the last port accepted. 70000 is refused, since cut to 16 bits it would become
    // 4464. With the option off, whatever port was entered passes without a warning.
    if (enabled && (port == 0 || port > kHighestPort)) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Auto-Discovery Port Specified"), "%s",
                             OSPTranslate("An invalid auto-discovery port number was specified.  Please specify the "
                                          "port number that is to be used when pinging for KRM Data Servers.")
                                 .GetString());
        m_port.SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CPrefPageDICOM_AutoDiscover::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Auto-Discover KRM Data Servers Options"), "");
}
