/*
 * Shows and saves the options that add acquired images to the ToStore database and offer storage
 * servers at acquisition. CreateControls builds the controls, OnInitDialog loads them from
 * theConfiguration, and SaveOptions writes them back through Change. Clicks change only the
 * controls until SaveOptions runs, while FillServers works out the server ticks from the stored
 * names. OnInitDialog needs the controls to exist already. m_openingAddAcquired carries the last
 * accepted state of the first box, so SaveOptions knows when to ask for confirmation.
 */
#include "preferences/pages/pref_page_img_forwarding_to_store.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "dicom_client/server_list.h"
#include "dicom_client/servers_dlg.h"
#include "platform/ui/control_styles.h"
#include "preferences/storage_server_rows.h"
#include "shell/program_globals.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr UINT kImgForwardingToStoreDefinitionsPicture = 234;
constexpr COLORREF kImgForwardingToStoreButtonTransparent = 0xC0C0C0;
// Gap to the right edge in client pixels: LayOut uses it unconverted, unlike the dialog units in
// CreateControls.
constexpr int kImgForwardingToStoreMargin = 5;
}  // namespace

CPrefPageImgForwarding_ToStore::CPrefPageImgForwarding_ToStore() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImgForwarding_ToStore";
}

CPrefPageImgForwarding_ToStore::~CPrefPageImgForwarding_ToStore() = default;

void CPrefPageImgForwarding_ToStore::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 128);
    // The resize can bring a WM_SIZE before the controls below exist, which is why LayOut tests
    // for a window handle.
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_addAcquired.Create("Automatically add acquired images to the ToStore database*", kCheckBox,
                         units(7, 4, 316, 12), this, IDC_ADD_ACQUIRED);
    m_warnNotAdded.Create("Display warning messages when acquired images have not been added to the ToStore "
                          "database*",
                          kCheckBox, units(7, 18, 316, 12), this, IDC_WARN_NOT_ADDED);
    m_showOptionalList.Create("Display optional storage server list when acquiring images*", kCheckBox,
                              units(7, 32, 316, 12), this, IDC_SHOW_OPTIONAL_LIST);
    m_serversLabel.Create("Display the following storage servers in the list", WS_CHILD | WS_VISIBLE,
                          units(17, 50, 260, 10), this, IDC_SERVERS_LABEL);
    m_serverDefinitions.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(305, 47, 18, 15), this,
                               IDC_SERVER_DEFINITIONS);
    // Created last, so a handle in m_servers tells LayOut that m_serverDefinitions exists as well.
    m_servers.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT,
                     units(17, 64, 306, 60), this, IDC_SERVERS);
}

BOOL CPrefPageImgForwarding_ToStore::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPCheckBox* box : {&m_addAcquired, &m_warnNotAdded, &m_showOptionalList})
        StyleCheckBox(box);
    StyleNormalStatic(&m_serversLabel, FALSE, TRUE);
    StyleFlatBitmapButton(&m_serverDefinitions, kImgForwardingToStoreDefinitionsPicture, kImgForwardingToStoreButtonTransparent);
    const CProgramConfiguration& store = theConfiguration;
    m_addAcquired.SetCheck(store.m_autoAddToStore ? 1 : 0);
    m_warnNotAdded.SetCheck(store.m_warnNotAddedToStore ? 1 : 0);
    m_showOptionalList.SetCheck(store.m_displayOptionalServerList ? 1 : 0);
    // Taken from the stored value, so SaveOptions can tell a box switched from on to off from one
    // that was off all along.
    m_openingAddAcquired = store.m_autoAddToStore != 0;
    PrepareStorageServerList(m_servers);
    theDicomServers().ReloadIfChanged();
    FillServers();
    // Called directly because a tick set by code sends no BN_CLICKED, so OnCommand would not set
    // the enabled state here.
    OnShowOptionalList();
    LayOut();
    return TRUE;
}

// Returns FALSE while the list has no window. Otherwise only the server rows are refilled, and the
// three check boxes keep what the user set.
BOOL CPrefPageImgForwarding_ToStore::Refresh()
{
    if (!m_servers.GetSafeHwnd())
        return FALSE;
    FillServers();
    return TRUE;
}

// The callback decides each tick from the names in the configuration, not from the ticks on
// screen.
void CPrefPageImgForwarding_ToStore::FillServers()
{
    const CStringArray& chosen = theConfiguration.m_imageMenuServers;
    FillStorageServerRows(m_servers, [&](const CKoDicomServerEntry& server) {
        // Names are compared with their case: a stored "Main" does not match a server named
        // "MAIN".
        for (INT_PTR i = 0; i < chosen.GetSize(); ++i)
            if (chosen[i] == server.m_name)
                return TRUE;
        return FALSE;
    });
}

// Disabling leaves the ticks in place, and SaveOptions still collects them, so switching the
// option off does not clear the chosen servers.
void CPrefPageImgForwarding_ToStore::OnShowOptionalList()
{
    const BOOL shown = m_showOptionalList.GetCheck() != 0;
    m_servers.EnableWindow(shown);
    m_serverDefinitions.EnableWindow(shown);
}

void CPrefPageImgForwarding_ToStore::OnServerDefinitions()
{
    CServersDlg dialog(this);
    dialog.m_log = &theDicomCommunicationLog();
    dialog.DoModal();
    // Refilled however the dialog was closed, because its result is not looked at.
    FillServers();
}

BOOL CPrefPageImgForwarding_ToStore::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SHOW_OPTIONAL_LIST) {
        // The base class handles the click first, and the state of the box is read afterwards.
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnShowOptionalList();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SERVER_DEFINITIONS) {
        OnServerDefinitions();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// Returns FALSE in two cases that differ: a refused confirmation leaves the configuration
// untouched, while the empty server list is reported after the values have been stored.
BOOL CPrefPageImgForwarding_ToStore::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const BOOL add = m_addAcquired.GetCheck() != 0;
    // Asks only when the box was on and is now off. Opened on and cleared, it asks; opened off and
    // left off, it does not. The text is passed through "%s" so that a percent sign in a
    // translation is not read as a format.
    if (m_openingAddAcquired && !add &&
        !OSPMessageBoxYesNo(OSPTranslate("Disable ToStore Additions?"), "%s",
                            OSPTranslate("Storing of acquired images to the ToStore database feature is an advanced "
                                         "option that should only be enabled/disabled by a qualified technician.  Are "
                                         "you sure you want to disable this option?")
                                .GetString()))
        return FALSE;
    // Moves the reference point on, so a later save with the box still off does not ask again,
    // while on followed by off does.
    m_openingAddAcquired = add;
    CStringArray names;
    ForEachStorageServerRow(m_servers, [&](int, CKoDicomServerEntry* server, BOOL checked) {
        // Rows that carry no server entry are skipped, since there is no name to store.
        if (server && checked)
            names.Add(server->m_name);
    });
    const BOOL shown = m_showOptionalList.GetCheck() != 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_autoAddToStore = add ? 1 : 0;
        fields.m_warnNotAddedToStore = m_warnNotAdded.GetCheck() ? 1 : 0;
        fields.m_displayOptionalServerList = shown ? 1 : 0;
        fields.m_imageMenuServers.Copy(names);
    });
    // An empty choice matters only while the list is switched on; with the option off, zero names
    // pass without a warning.
    if (shown && names.GetSize() == 0) {
        OSPMessageBoxWarning(OSPTranslate("Optional Storage Server List Warning"), "%s",
                             OSPTranslate("Warning!  You enabled Optional Storage Server Display but you did not "
                                          "select any servers to be listed.  You must either disable this option or "
                                          "select at least one storage server.")
                                 .GetString());
        return FALSE;
    }
    return TRUE;
}

void CPrefPageImgForwarding_ToStore::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

// Only the right edge follows the window: the list is stretched, and the button is shifted with
// its size unchanged.
void CPrefPageImgForwarding_ToStore::LayOut()
{
    if (!m_servers.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    // With an empty client area the right edge would be 0 - 5 = -5 and the list would get a
    // negative width.
    if (client.IsRectEmpty())
        return;
    const int right = client.right - kImgForwardingToStoreMargin;
    CRect list;
    m_servers.GetWindowRect(list);
    ScreenToClient(list);
    list.right = right;
    m_servers.MoveWindow(list);
    CRect button;
    m_serverDefinitions.GetWindowRect(button);
    ScreenToClient(button);
    // With a client width of 500, right is 495; a button ending at 480 moves by 15.
    button.OffsetRect(right - button.right, 0);
    m_serverDefinitions.MoveWindow(button);
}

void CPrefPageImgForwarding_ToStore::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Forwarding For Newly Acquired Images"), "");
}
