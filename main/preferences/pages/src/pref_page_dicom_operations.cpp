/*
 * Offers two buttons that open the dialogs for DICOM servers and DICOM printers. The definitions
 * live in two shared lists, theDicomServers and theDicomPrintServers, which are brought up to date
 * when the page opens and again before either dialog. The page holds no values of its own, so
 * SaveOptions has nothing to store.
 */
#include "preferences/pages/pref_page_dicom_operations.h"

#include "controls/dialog_units.h"
#include "dicom_client/print_server_list.h"
#include "dicom_client/server_list.h"
#include "dicom_client/servers_dlg.h"
#include "print_dialogs/print_servers_dlg.h"
#include "preferences/pages/pref_page_img_forwarding.h"
#include "preferences/pages/pref_page_img_forwarding_to_store.h"
#include "shell/program_globals.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kServersPicture = 130;
constexpr UINT kPrintersPicture = 13042;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Refreshes both lists whichever button was pressed, so a dialog starts from current definitions
// and not from those read when the page was opened.
void ReloadDefinitions()
{
    theDicomServers().ReloadIfChanged();
    theDicomPrintServers().ReloadIfChanged();
}

}  // namespace

CPrefPageDICOM_Operations::CPrefPageDICOM_Operations() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDICOM_Operations";
}

CPrefPageDICOM_Operations::~CPrefPageDICOM_Operations() = default;

void CPrefPageDICOM_Operations::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 40);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // The first button ends at 7 + 155 = 162, and the second runs from 168 to 323, which leaves 7
    // units at either side of the 330-unit page.
    m_servers.Create("Configure DICOM Servers", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(7, 4, 155, 32), this,
                     IDC_SERVERS);
    m_printers.Create("Configure DICOM Printers", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(168, 4, 155, 32), this,
                      IDC_PRINTERS);
}

BOOL CPrefPageDICOM_Operations::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_servers.SetBitmap(kServersPicture, kWhite);
    m_servers.SetHelpText(OSPTranslate("Enables modification to the global DICOM server definitions."));
    m_printers.SetBitmap(kPrintersPicture, kWhite);
    m_printers.SetHelpText(OSPTranslate("Enables modification to the global DICOM printer definitions."));
    ReloadDefinitions();
    return TRUE;
}

void CPrefPageDICOM_Operations::OnConfigureServers()
{
    ReloadDefinitions();
    CServersDlg dialog(this);
    // The log has to be set before DoModal, which returns only once the dialog is closed.
    dialog.m_log = &theDicomCommunicationLog();
    dialog.DoModal();
    // The forwarding pages list the storage servers: whatever was defined
    // here shows there at once.
    RefreshPage(CPrefPageImgForwarding::IDD);
    RefreshPage(CPrefPageImgForwarding_ToStore::IDD);
}

// No other page is refreshed afterwards; a page that comes to list printers would need its own
// RefreshPage call here, as in OnConfigureServers.
void CPrefPageDICOM_Operations::OnConfigurePrinters()
{
    ReloadDefinitions();
    CPrintServersDlg dialog(this);
    dialog.m_log = &theDicomCommunicationLog();
    dialog.DoModal();
}

BOOL CPrefPageDICOM_Operations::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, the same high word a menu command carries, so the control ID has to match
    // as well.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SERVERS) {
        OnConfigureServers();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PRINTERS) {
        OnConfigurePrinters();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// Always TRUE, so this page never reports a failed save.
BOOL CPrefPageDICOM_Operations::SaveOptions() { return TRUE; }

void CPrefPageDICOM_Operations::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Dicom Operations"), "");
}
