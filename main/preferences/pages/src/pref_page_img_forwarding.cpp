#include "preferences/pages/pref_page_img_forwarding.h"

#include "configuration/dicom_server_list.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "dicom_client/print_server_list.h"
#include "dicom_client/server_list.h"
#include "dicom_client/servers_dlg.h"
#include "platform/ui/control_styles.h"
#include "preferences/storage_server_rows.h"
#include "shell/program_globals.h"
#include "utility_ui/combo_helpers.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kImgForwardingDefinitionsPicture = 234;
constexpr COLORREF kImgForwardingButtonTransparent = 0xC0C0C0;
constexpr int kImgForwardingMargin = 5;
constexpr int kGhostedPage = 13098;
constexpr int kOperationsPage = 13099;

struct Delay {
    const char* text;
    int seconds;
};

const Delay kDelays[] = {
    {"Do not wait to resubmit", 0}, {"1 Minute", 60},      {"5 Minutes", 300},  {"15 Minutes", 900},
    {"30 Minutes", 1800},           {"1 Hour", 3600},      {"2 Hours", 7200},   {"3 Hours", 10800},
    {"6 Hours", 21600},             {"12 Hours", 43200},   {"1 Day", 86400},    {"2 Days", 172800},
    {"3 Days", 259200},             {"4 Days", 345600},    {"5 Days", 432000},  {"6 Days", 518400},
    {"1 Week", 604800},
};

BOOL ImgForwardingAsk(const char* caption, const char* text)
{
    return OSPMessageBoxYesNo(OSPTranslate(caption), "%s", OSPTranslate(text).GetString());
}

}  // namespace

CPrefPageImgForwarding::CPrefPageImgForwarding() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImgForwarding";
}

CPrefPageImgForwarding::~CPrefPageImgForwarding() = default;

void CPrefPageImgForwarding::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 262);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_note.Create("", WS_CHILD | WS_VISIBLE, units(7, 4, 316, 28), this, IDC_NOTE);
    m_imageMenu.Create("Add Image Forwarding options to the 'Image Operations' menu on the View Images Screen*",
                       kCheckBox, units(7, 36, 316, 12), this, IDC_IMAGE_MENU);
    m_enable.Create("Enable imaging forwarding on this computer.", kCheckBox, units(7, 51, 316, 12), this,
                    IDC_ENABLE);
    m_continuous.Create("Continuously forward images as soon as possible", kCheckBox, units(17, 66, 306, 12), this,
                        IDC_CONTINUOUS);
    m_hideButton.Create("Do not display the Image Forwarding button on the main screen", kCheckBox,
                        units(7, 81, 316, 12), this, IDC_HIDE_BUTTON);
    m_resubmit.Create("Automatically resubmit failed stores when sending images*", kCheckBox, units(7, 96, 316, 12),
                      this, IDC_RESUBMIT);
    m_attempts.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER,
                      units(17, 111, 40, 13), this, IDC_ATTEMPTS);
    m_attemptsLabel.Create("Attempts (0 means infinite)*", WS_CHILD | WS_VISIBLE, units(61, 113, 150, 10), this,
                           IDC_ATTEMPTS_LABEL);
    m_delayLabel.Create("Time to wait before resubmitting an image*:", WS_CHILD | WS_VISIBLE, units(17, 130, 150, 10),
                        this, IDC_DELAY_LABEL);
    m_delay.Create(kList, units(170, 128, 120, 120), this, IDC_DELAY);
    m_purging.Create("Enable image purging option", kCheckBox, units(7, 146, 316, 12), this, IDC_PURGING);
    m_purgeAction.Create(kList, units(17, 161, 250, 60), this, IDC_PURGE_ACTION);
    m_autoPurge.Create("Automatically purge images after they have been successfully forwarded to a DICOM server",
                       kCheckBox, units(17, 177, 306, 12), this, IDC_AUTO_PURGE);
    m_serversLabel.Create("Images should be forwarded to the following servers:", WS_CHILD | WS_VISIBLE,
                          units(7, 195, 280, 10), this, IDC_SERVERS_LABEL);
    m_serverDefinitions.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(305, 192, 18, 15), this,
                               IDC_SERVER_DEFINITIONS);
    m_servers.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT,
                     units(7, 209, 316, 50), this, IDC_SERVERS);
}

BOOL CPrefPageImgForwarding::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPCheckBox* box :
         {&m_imageMenu, &m_enable, &m_continuous, &m_hideButton, &m_resubmit, &m_purging, &m_autoPurge})
        StyleCheckBox(box);
    StyleBoldStatic(&m_serversLabel, FALSE, TRUE);
    StyleNormalStatic(&m_attemptsLabel, FALSE, TRUE);
    StyleNormalStatic(&m_delayLabel, FALSE, TRUE);
    StyleNormalStatic(&m_note, FALSE, FALSE);
    m_note.SetWordBreak(TRUE);
    StyleFlatBitmapButton(&m_serverDefinitions, kImgForwardingDefinitionsPicture, kImgForwardingButtonTransparent);
    const CProgramConfiguration& store = theConfiguration;
    m_imageMenu.SetCheck(store.m_forwardingInImageMenu ? 1 : 0);
    m_note.SetTextNow(OSPTranslate("Image forwarding enables this client to forward images to other DICOM servers "
                                   "without the use of the Vaultrix.  This option should only be enabled when "
                                   "directed to do so by your system administrator or qualified technician."));
    m_enable.SetCheck(store.m_enableImageForwarding ? 1 : 0);
    m_continuous.SetCheck(store.m_continuouslyForwardImages ? 1 : 0);
    m_openingForwarding = store.m_enableImageForwarding != 0;
    m_openingPurging = store.m_enableImagePurging != 0;
    m_purging.SetCheck(store.m_enableImagePurging ? 1 : 0);
    for (const char* item : {"When purging images move them to the recycle bin",
                             "When purging images permanently delete the images"})
        m_purgeAction.AddString(OSPTranslate(item));
    m_purgeAction.SetCurSel(store.m_purgeToRecycleBin ? 0 : 1);
    m_autoPurge.SetCheck(store.m_autoPurgeAfterForward ? 1 : 0);
    m_hideButton.SetCheck(store.m_hideForwardingButton ? 1 : 0);
    m_resubmit.SetCheck(store.m_resubmitFailedStores ? 1 : 0);
    SetDlgItemInt(IDC_ATTEMPTS, static_cast<UINT>(store.m_resubmitAttempts), FALSE);
    for (const Delay& delay : kDelays)
        OSPComboAddString(&m_delay, OSPTranslate(delay.text), static_cast<DWORD_PTR>(delay.seconds));
    if (!OSPComboSelectItemData(&m_delay, static_cast<DWORD_PTR>(store.m_resubmitDelay)))
        m_delay.SetCurSel(0);
    PrepareStorageServerList(m_servers);
    theDicomServers().ReloadIfChanged();
    theDicomPrintServers().ReloadIfChanged();
    FillServers();
    OnForwardingRule();
    LayOut();
    return TRUE;
}

BOOL CPrefPageImgForwarding::Refresh()
{
    if (!m_servers.GetSafeHwnd())
        return FALSE;
    FillServers();
    return TRUE;
}

void CPrefPageImgForwarding::FillServers()
{
    FillStorageServerRows(m_servers, [](const CKoDicomServerEntry& server) { return server.m_forwardingTarget; });
}

void CPrefPageImgForwarding::OnForwardingRule()
{
    const BOOL enabled = m_enable.GetCheck() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_continuous, &m_serversLabel, &m_servers, &m_serverDefinitions,
                                                      &m_purging, &m_autoPurge, &m_resubmit, &m_attemptsLabel,
                                                      &m_attempts})
        control->EnableWindow(enabled);
    OnPurgingRule();
    RefreshPage(kOperationsPage);
    RefreshPage(kGhostedPage);
}

void CPrefPageImgForwarding::OnPurgingRule()
{
    const BOOL enabled = m_enable.GetCheck() != 0 && m_purging.GetCheck() != 0;
    m_purgeAction.EnableWindow(enabled);
    m_autoPurge.EnableWindow(enabled);
}

void CPrefPageImgForwarding::OnServerDefinitions()
{
    CServersDlg dialog(this);
    dialog.m_log = &theDicomCommunicationLog();
    dialog.DoModal();
    FillServers();
}

BOOL CPrefPageImgForwarding::IsForwardingChecked() const
{
    if (m_enable.GetSafeHwnd())
        return m_enable.GetCheck() != 0;
    return theConfiguration.m_enableImageForwarding != 0;
}

BOOL CPrefPageImgForwarding::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ENABLE:
            COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
            OnForwardingRule();
            return TRUE;
        case IDC_PURGING:
            COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
            OnPurgingRule();
            return TRUE;
        case IDC_SERVER_DEFINITIONS: OnServerDefinitions(); return TRUE;
        default: break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImgForwarding::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    theConfiguration.Change(
        [&](CProgramConfigurationFields& fields) { fields.m_forwardingInImageMenu = m_imageMenu.GetCheck() ? 1 : 0; });
    const BOOL forwarding = m_enable.GetCheck() != 0;
    if (!m_openingForwarding && forwarding &&
        !ImgForwardingAsk("Enable Image Forwarding?",
             "The image forwarding feature is an advanced option that should only be enabled by a qualified "
             "technician.  Are you sure you want to enable image forwarding?"))
        return FALSE;
    const BOOL purging = m_purging.GetCheck() != 0;
    const BOOL recycle = m_purgeAction.GetCurSel() == 0;
    const BOOL autoPurge = m_autoPurge.GetCheck() != 0;
    const UINT attempts = GetDlgItemInt(IDC_ATTEMPTS, nullptr, FALSE);
    const int delay = m_delay.GetCurSel() < 0 ? 0 : static_cast<int>(OSPComboGetSelectedData(&m_delay, 0));
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_enableImageForwarding = forwarding ? 1 : 0;
        fields.m_continuouslyForwardImages = m_continuous.GetCheck() ? 1 : 0;
        fields.m_enableImagePurging = purging ? 1 : 0;
        fields.m_purgeToRecycleBin = recycle ? 1 : 0;
        fields.m_autoPurgeAfterForward = autoPurge ? 1 : 0;
        fields.m_hideForwardingButton = m_hideButton.GetCheck() ? 1 : 0;
        fields.m_resubmitFailedStores = m_resubmit.GetCheck() ? 1 : 0;
        fields.m_resubmitAttempts = static_cast<int32_t>(attempts);
        fields.m_resubmitDelay = delay;
    });
    if (autoPurge && !recycle &&
        !ImgForwardingAsk("Auto-Purge Images Warning",
             "Warning!  It is highly recommend that you set image purging to move images to the Recycle bin instead "
             "of deleting images.  Are you sure that you want to permanently delete images when they are purged from "
             "the database?"))
        return FALSE;
    if (purging && !m_openingPurging &&
        !ImgForwardingAsk("Purge Images Warning",
             "Warning!  Any existing images in the database can be purged.  Please make sure all images have already "
             "been forwarded or are in queue to be forwarded before continuing.  Are you sure you want to enable Image "
             "Purging now?"))
        return FALSE;
    // Asked once: a second OK of the same dialog is no new switching on.
    m_openingForwarding = forwarding;
    m_openingPurging = purging;
    // Each changed mark writes the definitions file; a failed write would
    // lose the marks at the next start without a word. Without a file there
    // is no list to write.
    IDicomServerList& definitions = GetDicomServerList();
    const CString path = theDicomServers().GetPath();
    BOOL written = TRUE;
    BOOL changed = FALSE;
    CString reason;
    ForEachStorageServerRow(m_servers, [&](int index, CKoDicomServerEntry* server, BOOL checked) {
        if (!server || (definitions.GetForwarding(index) != FALSE) == (checked != FALSE))
            return;
        changed = TRUE;
        if (!definitions.SetForwarding(index, checked) && written) {
            written = FALSE;
            reason = OSPLastError;
        }
    });
    if (!changed && !path.IsEmpty() && !definitions.Save()) {
        written = FALSE;
        reason = OSPLastError;
    }
    if (!written) {
        CString text;
        text.Format(OSPTranslateFormat("The file '%s' could not be written.  %s").GetString(), path.GetString(),
                    reason.GetString());
        OSPMessageBoxWarning(OSPTranslate("Unable To Save"), "%s", text.GetString());
    }
    return TRUE;
}

void CPrefPageImgForwarding::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

void CPrefPageImgForwarding::LayOut()
{
    if (!m_servers.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    const int right = client.right - kImgForwardingMargin;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_note, &m_servers}) {
        CRect rect;
        control->GetWindowRect(rect);
        ScreenToClient(rect);
        rect.right = right;
        control->MoveWindow(rect);
    }
    CRect button;
    m_serverDefinitions.GetWindowRect(button);
    ScreenToClient(button);
    button.OffsetRect(right - button.right, 0);
    m_serverDefinitions.MoveWindow(button);
}

void CPrefPageImgForwarding::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Forwarding"), "");
}

BOOL IsImageForwardingSelected(COCTRLPScrollableOptionsDialog* page)
{
    const auto* forwarding =
        page ? dynamic_cast<CPrefPageImgForwarding*>(page->FindPage(CPrefPageImgForwarding::IDD)) : nullptr;
    return forwarding ? forwarding->IsForwardingChecked() : TRUE;
}
