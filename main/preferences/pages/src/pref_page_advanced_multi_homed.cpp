#include "preferences/pages/pref_page_advanced_multi_homed.h"

#include "configuration/primary_network_address.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/network_adapters.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrefPageAdvanced_MultiHomed::CPrefPageAdvanced_MultiHomed() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageAdvanced_MultiHomed";
}

CPrefPageAdvanced_MultiHomed::~CPrefPageAdvanced_MultiHomed() = default;

void CPrefPageAdvanced_MultiHomed::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 72);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_addressLabel.Create("IP Address:", WS_CHILD | WS_VISIBLE, units(7, 6, 60, 10), this, IDC_ADDRESS_LABEL);
    m_address.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL,
                     units(70, 4, 200, 80), this, IDC_ADDRESS);
    m_portLabel.Create("Port:", WS_CHILD | WS_VISIBLE, units(7, 23, 60, 10), this, IDC_PORT_LABEL);
    m_port.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, units(70, 21, 60, 13),
                  this, IDC_PORT);
    m_explanation.Create("Permit the selection of a primary IP or Ethernet Device that should be used on multi-homed "
                         "machines.  It can be left blank to use the standard IP of this machine or can be a wild "
                         "carded IP address.",
                         WS_CHILD | WS_VISIBLE, units(7, 40, 315, 28), this, IDC_EXPLANATION);
}

BOOL CPrefPageAdvanced_MultiHomed::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetDlgItemInt(IDC_PORT, static_cast<UINT>(theConfiguration.m_primaryNetworkNumber), FALSE);
    FillAddressList();
    return TRUE;
}

void CPrefPageAdvanced_MultiHomed::FillAddressList()
{
    m_address.ResetContent();
    CStringArray cards;
    if (OSPGetAdapterDescriptions(cards) > 0)
        for (INT_PTR i = 0; i < cards.GetSize(); ++i)
            m_address.AddString(cards[i]);
    CStringArray addresses;
    if (OSPGetLocalAddresses(addresses))
        for (INT_PTR i = 0; i < addresses.GetSize(); ++i) {
            m_address.AddString(addresses[i]);
            m_address.AddString(OSPMakeAddressPattern(addresses[i]));
        }
    m_address.SetWindowText(theConfiguration.m_primaryNetworkAddress);
}

BOOL CPrefPageAdvanced_MultiHomed::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CString address;
    m_address.GetWindowText(address);
    address.Trim();
    const UINT port = GetDlgItemInt(IDC_PORT, nullptr, FALSE);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_primaryNetworkAddress = address;
        fields.m_primaryNetworkNumber = static_cast<int32_t>(port);
    });
    ApplyPrimaryNetworkAddress(theConfiguration);
    return TRUE;
}

void CPrefPageAdvanced_MultiHomed::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Multi-Homed Options"), "");
}
