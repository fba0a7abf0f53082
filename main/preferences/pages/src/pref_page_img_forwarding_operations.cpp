#include "preferences/pages/pref_page_img_forwarding_operations.h"

#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/failed_store_queue.h"
#include "databases/to_store_queue.h"
#include "dicom_client/failed_forwards_dlg.h"
#include "dicom_client/select_for_storage_dlg.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/ui_application.h"
#include "preferences/pages/pref_page_img_forwarding.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/status_model.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kSelectPicture = 13048;
constexpr UINT kErrorsPicture = 13049;
constexpr UINT kExportPicture = 267;
constexpr COLORREF kImgForwardingOperationsButtonTransparent = 0xC0C0C0;

CString& ExportFolder()
{
    static CString folder;
    return folder;
}

CString CountText(LONG count, const char* none, const char* one, const char* many)
{
    if (count <= 0)
        return OSPTranslate(none);
    if (count == 1)
        return OSPTranslate(one);
    CString text;
    text.Format(OSPTranslateFormat(many).GetString(), static_cast<unsigned long>(count));
    return text;
}

// The program opens its queues at start-up; one it could not open counts none.
template <class Queue>
LONG CountOf(Queue& queue)
{
    return queue.IsOpen() ? queue.GetRecordCount() : 0;
}

// A failed export would leave an old or no file without a word.
template <class Queue>
void Export(Queue& queue, const CString& folder, const char* fileName)
{
    if (queue.ExportCsvToFolder(folder))
        return;
    CString path, text;
    path.Format("%s/%s", folder.GetString(), fileName);
    text.Format(OSPTranslateFormat("The file '%s' could not be written.  %s").GetString(), path.GetString(),
                OSPLastError.GetString());
    OSPMessageBoxWarning(OSPTranslate("Unable To Save"), "%s", text.GetString());
}

class StatusLevel {
public:
    explicit StatusLevel(const char* caption) : m_level(COSPStatus::Global().BeginLevel(OSPTranslate(caption), 1.0, 0))
    {
    }
    ~StatusLevel() { COSPStatus::Global().EndLevel(m_level); }
    StatusLevel(const StatusLevel&) = delete;
    StatusLevel& operator=(const StatusLevel&) = delete;
    void Position(double position) { COSPStatus::Global().SetPosition(m_level, position); }

private:
    UINT m_level;
};

}  // namespace

CString GetToStoreExportFolder() { return ExportFolder(); }

CPrefPageImgForwarding_Operations::CPrefPageImgForwarding_Operations() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImgForwarding_Operations";
}

CPrefPageImgForwarding_Operations::~CPrefPageImgForwarding_Operations() = default;

void CPrefPageImgForwarding_Operations::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 112);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_selectImages.Create("Select Images For Fowarding", kButton, units(7, 4, 170, 32), this, IDC_SELECT_IMAGES);
    m_toForward.Create("", WS_CHILD | WS_VISIBLE, units(184, 15, 139, 10), this, IDC_TO_FORWARD);
    m_handleErrors.Create("Handle Forwarding Errors", kButton, units(7, 40, 170, 32), this, IDC_HANDLE_ERRORS);
    m_failures.Create("", WS_CHILD | WS_VISIBLE, units(184, 51, 139, 10), this, IDC_FAILURES);
    m_export.Create("Export ToStore Database", kButton, units(7, 76, 170, 32), this, IDC_EXPORT);
}

BOOL CPrefPageImgForwarding_Operations::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_selectImages.SetBitmap(kSelectPicture, kImgForwardingOperationsButtonTransparent);
    m_selectImages.SetHelpText(OSPTranslate("Enables the user to select a set of image to forward to other DICOM servers."));
    m_handleErrors.SetBitmap(kErrorsPicture, kImgForwardingOperationsButtonTransparent);
    m_handleErrors.SetHelpText(OSPTranslate("Enables the user to correct DICOM submission errors."));
    m_export.SetBitmap(kExportPicture, kImgForwardingOperationsButtonTransparent);
    m_export.SetHelpText(OSPTranslate("Saves the ToStore and FailedStore databases to CSV files."));
    StyleNormalStatic(&m_toForward, FALSE, TRUE);
    StyleNormalStatic(&m_failures, FALSE, TRUE);
    ShowCounts();
    Refresh();
    return TRUE;
}

void CPrefPageImgForwarding_Operations::ShowCounts()
{
    m_toForward.SetTextNow(CountText(CountOf(theToStoreDatabase), "<No Files To Forward>", "1 File To Forward",
                                     "%lu Files To Forward"));
    m_failures.SetTextNow(CountText(CountOf(theFailedStoresDatabase), "<No Failures>", "1 Failure", "%lu Failures"));
}

BOOL CPrefPageImgForwarding_Operations::Refresh()
{
    if (!m_selectImages.GetSafeHwnd())
        return TRUE;
    const BOOL forwarding = IsImageForwardingSelected(this);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_selectImages, &m_toForward, &m_handleErrors, &m_failures})
        control->EnableWindow(forwarding);
    return TRUE;
}

void CPrefPageImgForwarding_Operations::OnSelectImages()
{
    StatusLevel level("Adding Entries");
    CSelectForStorageDlg dialog(this);
    if (dialog.DoModal() == IDOK) {
        const INT_PTR servers = dialog.m_selectedServers.GetSize();
        const INT_PTR images = dialog.m_selectedImages.GetSize();
        const double total = static_cast<double>(servers) * static_cast<double>(images);
        INT_PTR done = 0;
        for (INT_PTR s = 0; s < servers; ++s) {
            for (INT_PTR i = 0; i < images; ++i) {
                level.Position(total > 0 ? static_cast<double>(done) / total : 0.0);
                theToStoreDatabase.QueueImageBySopUid(dialog.m_selectedImages.GetAt(i), dialog.m_selectedServers[s],
                                                      nullptr, 0);
                ++done;
            }
        }
        ShowCounts();
    }
}

void CPrefPageImgForwarding_Operations::OnHandleErrors()
{
    CFailedForwardsDlg dialog(AfxGetMainWnd());
    dialog.DoModal();
    ShowCounts();
}

void CPrefPageImgForwarding_Operations::OnExport()
{
    CString folder = ExportFolder();
    const std::vector<COCTRLPOnTheFlyDialog::FolderEntry> folders = {
        {OSPTranslate("Target Directory"), IDC_EXPORT_FOLDER, &folder}};
    CRect rect(0, 0, 360, 180);
    if (!COCTRLPOnTheFlyDialog::ShowFolderEdits(
            AfxGetMainWnd(), OSPTranslate("Select The Target Directory For The Exported Files"),
            OSPTranslate("This directory will be used to store the ToStore and FailedStore CSV files."),
            kExportPicture, kImgForwardingOperationsButtonTransparent, rect, 60, {}, 133, kImgForwardingOperationsButtonTransparent, folders))
        return;
    ExportFolder() = folder;
    Export(theToStoreDatabase, folder, CKRMDatabaseToStore::kCsvFileName);
    Export(theFailedStoresDatabase, folder, CKRMDatabaseFailedStores::kCsvFileName);
}

BOOL CPrefPageImgForwarding_Operations::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SELECT_IMAGES: OnSelectImages(); return TRUE;
        case IDC_HANDLE_ERRORS: OnHandleErrors(); return TRUE;
        case IDC_EXPORT: OnExport(); return TRUE;
        default: break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImgForwarding_Operations::SaveOptions() { return TRUE; }

void CPrefPageImgForwarding_Operations::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Forwarding Operations"), "");
}
