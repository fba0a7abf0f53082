#include "preferences/pages/pref_page_audit_trail.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A TCP port; a larger number would reach the socket cut to another port.
constexpr UINT kHighestPort = 65535;

}  // namespace

CPrefPageAuditTrail::CPrefPageAuditTrail() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageAuditTrail";
}

CPrefPageAuditTrail::~CPrefPageAuditTrail() = default;

void CPrefPageAuditTrail::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 150);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_enable.Create("Enable audit trails*", kCheckBox, units(7, 4, 300, 12), this, IDC_ENABLE);
    m_destinationLabel.Create("Send Audit Trail information to \xE2\x80\xA6", WS_CHILD | WS_VISIBLE,
                              units(7, 22, 120, 10), this, IDC_DESTINATION_LABEL);
    m_destination.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(130, 20, 150, 60),
                         this, IDC_DESTINATION);
    m_addressLabel.Create("Audit Trail Server IP Address*:", WS_CHILD | WS_VISIBLE, units(7, 40, 120, 10), this,
                          IDC_ADDRESS_LABEL);
    m_address.Create(kEdit, units(130, 38, 150, 13), this, IDC_ADDRESS);
    m_portLabel.Create("Audit Trail Server Port*:", WS_CHILD | WS_VISIBLE, units(7, 57, 120, 10), this,
                       IDC_PORT_LABEL);
    m_port.Create(kEdit | ES_NUMBER, units(130, 55, 60, 13), this, IDC_PORT);
    m_stationIdLabel.Create("Audit Trail ID:", WS_CHILD | WS_VISIBLE, units(7, 74, 120, 10), this,
                            IDC_STATION_ID_LABEL);
    m_stationId.Create(kEdit, units(130, 72, 150, 13), this, IDC_STATION_ID);
    m_stationIdNote.Create("The audit trail ID can be left blank.  This ID can be used to further identify this "
                           "computer on the audit trail server.",
                           WS_CHILD | WS_VISIBLE, units(7, 89, 310, 18), this, IDC_STATION_ID_NOTE);
    m_connectionRequired.Create("Must be connected to audit trail server to use the program*", kCheckBox,
                                units(7, 112, 300, 12), this, IDC_CONNECTION_REQUIRED);
    m_showWindow.Create("Show audit trail communication window*", kCheckBox, units(7, 128, 300, 12), this,
                        IDC_SHOW_WINDOW);
}

BOOL CPrefPageAuditTrail::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* label : {&m_destinationLabel, &m_addressLabel, &m_portLabel, &m_stationIdLabel})
        StyleBoldStatic(label, FALSE, TRUE);
    for (const char* item : {"Send to Audit Trail Server", "Save to a log file"})
        m_destination.AddString(OSPTranslate(item));
    const CProgramConfiguration& store = theConfiguration;
    m_enable.SetCheck(store.m_enableAuditTrails ? 1 : 0);
    m_connectionRequired.SetCheck(store.m_requireAuditTrailConnection ? 1 : 0);
    m_showWindow.SetCheck(store.m_showAuditTrailWindow ? 1 : 0);
    m_address.SetWindowText(store.m_auditTrailAddress);
    SetDlgItemInt(IDC_PORT, static_cast<UINT>(store.m_auditTrailPort), FALSE);
    m_stationId.SetWindowText(store.m_auditTrailStationId);
    m_destination.SetCurSel(store.m_auditTrailMode);
    OnEnableAuditTrails();
    return TRUE;
}

void CPrefPageAuditTrail::OnEnableAuditTrails()
{
    const BOOL enabled = m_enable.GetCheck() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_destinationLabel, &m_destination, &m_addressLabel, &m_address,
                                                      &m_portLabel, &m_port, &m_stationIdLabel, &m_stationId,
                                                      &m_stationIdNote, &m_connectionRequired, &m_showWindow})
        control->EnableWindow(enabled);
}

BOOL CPrefPageAuditTrail::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ENABLE) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnEnableAuditTrails();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageAuditTrail::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int choice = m_destination.GetCurSel();
    const int destination = choice < 0 ? 0 : choice;
    const int enabled = m_enable.GetCheck() ? 1 : 0;
    const CString address = TrimmedText(m_address);
    const UINT port = GetDlgItemInt(IDC_PORT, nullptr, FALSE);
    const CString stationId = TrimmedText(m_stationId);
    // Stored before the checks: a refused value stays in the store.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_auditTrailMode = destination;
        fields.m_enableAuditTrails = enabled;
        fields.m_requireAuditTrailConnection = m_connectionRequired.GetCheck() ? 1 : 0;
        fields.m_showAuditTrailWindow = m_showWindow.GetCheck() ? 1 : 0;
        fields.m_auditTrailAddress = address;
        fields.m_auditTrailPort = static_cast<int32_t>(port);
        fields.m_auditTrailStationId = stationId;
    });
    if (!enabled || destination != 0)
        return TRUE;
    if (address.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Audit Trail Server IP Specified"), "%s",
                             OSPTranslate("If Audit Trails are enabled you must specify a valid server IP address.")
                                 .GetString());
        return FALSE;
    }
    if (port == 0 || port > kHighestPort) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Audit Trail Server Port Specified"), "%s",
                             OSPTranslate("If Audit Trails are enabled you must specify a valid server port number.")
                                 .GetString());
        return FALSE;
    }
    return TRUE;
}

void CPrefPageAuditTrail::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Audit Trail Options"), "");
}
