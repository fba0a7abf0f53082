/*
 * Sets the server that hands out UIDs and lets the user try it at once. Address and port share one
 * stored setting, which OnInitDialog takes apart with SplitUidServerSetting and SaveOptions puts
 * together with MakeUidServerSetting. CheckServer stands before the test and, while the option is
 * on, decides the result of a save, so both refuse the same input with the same messages. OnTest
 * lends the typed values to the UID generator for a single GenerateUid call and writes nothing to
 * theConfiguration itself.
 */
#include "preferences/pages/pref_page_dicom_external_uid_generation.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include "configuration/program_configuration.h"
#include "configuration/uid_server_setting.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/uid_generation.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A UDP port; a larger number would reach the socket cut to another port.
constexpr UINT kDicomExternalUidGenerationHighestPort = 65535;

}  // namespace

CPrefPageDICOM_ExternalUIDGeneration::CPrefPageDICOM_ExternalUIDGeneration()
    : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDICOM_ExternalUIDGeneration";
}

CPrefPageDICOM_ExternalUIDGeneration::~CPrefPageDICOM_ExternalUIDGeneration() = default;

void CPrefPageDICOM_ExternalUIDGeneration::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 60);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_enable.Create("Enable external UID generation*", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                    units(7, 4, 300, 12), this, IDC_ENABLE);
    m_addressLabel.Create("Server IP Address*:", WS_CHILD | WS_VISIBLE, units(7, 22, 90, 10), this,
                          IDC_ADDRESS_LABEL);
    m_address.Create(kEdit, units(100, 20, 150, 13), this, IDC_ADDRESS);
    m_portLabel.Create("Server Port*:", WS_CHILD | WS_VISIBLE, units(7, 40, 90, 10), this, IDC_PORT_LABEL);
    m_port.Create(kEdit | ES_NUMBER, units(100, 38, 60, 13), this, IDC_PORT);
    m_test.Create("Test", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, units(200, 37, 50, 15), this, IDC_TEST);
}

BOOL CPrefPageDICOM_ExternalUIDGeneration::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_enable);
    StyleBoldStatic(&m_addressLabel, FALSE, TRUE);
    StyleBoldStatic(&m_portLabel, FALSE, TRUE);
    // Empty and 0 are what the fields show if the split leaves these two untouched.
    CString host;
    uint32_t port = 0;
    SplitUidServerSetting(theConfiguration.m_externalUidSetting, host, port);
    m_enable.SetCheck(theConfiguration.m_externalUidGeneration ? 1 : 0);
    m_address.SetWindowText(host);
    SetDlgItemInt(IDC_PORT, port, FALSE);
    OnEnableClicked();
    return TRUE;
}

void CPrefPageDICOM_ExternalUIDGeneration::OnEnableClicked()
{
    const BOOL enabled = m_enable.GetCheck() != 0;
    // The Test button follows the check box too, so a server can be tried only while generation is
    // ticked.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_addressLabel, &m_portLabel, &m_address, &m_port, &m_test})
        control->EnableWindow(enabled);
}

// Reports the first problem found, address before port, moves the focus to that field and returns
// FALSE. The address only has to be non-empty; whether a server answers there is for OnTest to
// find out.
BOOL CPrefPageDICOM_ExternalUIDGeneration::CheckServer(const CString& address, UINT port)
{
    if (address.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Server IP Specified"), "%s",
                             OSPTranslate("An invalid server IP address was specified.  Please specify the IP address "
                                          "of the UID generation server that should be contacted.")
                                 .GetString());
        m_address.SetFocus();
        return FALSE;
    }
    if (port == 0 || port > kDicomExternalUidGenerationHighestPort) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Server Port Specified"), "%s",
                             OSPTranslate("An invalid server port number was specified.  Please specify the port "
                                          "number of the UID generation server that should be contacted.")
                                 .GetString());
        m_port.SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CPrefPageDICOM_ExternalUIDGeneration::OnTest()
{
    const CString address = TrimmedText(m_address);
    const UINT port = GetDlgItemInt(IDC_PORT, nullptr, FALSE);
    // CheckServer has already told the user what is wrong, so there is nothing to add here.
    if (!CheckServer(address, port))
        return;
    CString uid;
    BOOL reached = FALSE;
    {
        // The inner block ends the wait cursor before one of the message boxes below opens.
        CWaitCursor wait;
        // The order counts: the current settings are put aside before the typed ones replace them,
        // the reached flag is read right after the GenerateUid call it reports on, and the restore
        // comes last. A return added in between would leave the program generating UIDs with the
        // test values.
        SaveUidServerSettings();
        SetUidServerSettings(TRUE, address, port, "");
        uid = GenerateUid();
        reached = WasUidServerReached();
        RestoreUidServerSettings();
    }
    if (reached) {
        CString text;
        text.Format(OSPTranslateFormat("The UID generation server was reached and returned '%s'").GetString(),
                    uid.GetString());
        // The text already contains the server's reply, so it goes through "%s"; used as the
        // format, a percent sign in that reply would be read as a placeholder.
        OSPMessageBoxInfo(OSPTranslate("UID Generation Server Contacted"), "%s", text.GetString());
    } else {
        OSPMessageBoxWarning(OSPTranslate("Unable To Reach UID Generation Server"), "%s",
                             OSPTranslate("The UID generation server could not be reached at the specified IP and port")
                                 .GetString());
    }
}

BOOL CPrefPageDICOM_ExternalUIDGeneration::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ENABLE) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnEnableClicked();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_TEST) {
        OnTest();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageDICOM_ExternalUIDGeneration::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int enabled = m_enable.GetCheck() ? 1 : 0;
    const CString address = TrimmedText(m_address);
    // An empty port field reads as 0, which is stored like any other number and refused by
    // CheckServer only while generation is on.
    const UINT port = GetDlgItemInt(IDC_PORT, nullptr, FALSE);
    // Stored before the checks: a refused value stays in the store.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_externalUidGeneration = enabled;
        fields.m_externalUidSetting = MakeUidServerSetting(address, port);
    });
    // With the option off, CheckServer isn't called at all, so an empty address is accepted
    // without a message.
    return !enabled || CheckServer(address, port);
}

void CPrefPageDICOM_ExternalUIDGeneration::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Dicom External UID Generation Options"), "");
}
