/*
 * Shows the queue of images waiting to be forwarded as a table, lets the user take entries out and
 * previews one image at a time. Refill reads the to-store database, looks each image up in the
 * image database and stores the queue record number in the row. Removing, previewing and the copy
 * menu all start from a row handle, and removing and previewing read the queue record again
 * through that number. The queue can change while the dialog is open, so a row is a snapshot and
 * is compared with the database before anything is deleted.
 */
#include "dicom_client/forwarded_image_list_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/person_names.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/ole_date_time.h"
#include "platform/ui/cursor.h"
#include "dicom_client/row_copy_menu.h"
#include "utility/byte_size_text.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

#include <sys/stat.h>

// The preview: the image's file in a wrapper list it keeps, its first frame
// in an image viewer filling a window the dialog owns.
class CForwardedImagePreview : public CWnd {
public:
    // The file is loaded and its first frame fetched before any window is created, so a file that
    // cannot be read fails without a window appearing. The window is shown last, once the viewer
    // has its image.
    BOOL Open(CWnd* owner, const char* path, const char* title)
    {
        CKoDicomImageWrapper* wrapper = m_images.AddFromFile(path);
        if (!wrapper || wrapper->LoadImages(nullptr) == 0)
            return FALSE;
        COIPImage* image = wrapper->GetFrameImage(0);
        if (!image)
            return FALSE;
        CRect place(0, 0, 520, 520);
        if (!CreateEx(0, "", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, place, owner, 0))
            return FALSE;
        CRect client;
        GetClientRect(&client);
        if (!m_viewer.Create(client, this, 1, WS_CHILD | WS_VISIBLE))
            return FALSE;
        m_viewer.SetImage(image, nullptr, TRUE, FALSE);
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    COIPImageViewerControl& Viewer() { return m_viewer; }

protected:
    // A size message can arrive while the window is being created, before the viewer has a handle,
    // hence the check. Afterwards the viewer is kept at the full client size.
    void OnSize(UINT type, int cx, int cy) override
    {
        CWnd::OnSize(type, cx, cy);
        if (m_viewer.GetSafeHwnd())
            m_viewer.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
    }

private:
    // Members are destroyed in reverse order, so this list outlives m_viewer, which was given an
    // image pointer obtained from a wrapper in it. Keep the two in this order.
    CKoDicomImageWrapperList m_images;
    COIPImageViewerControl m_viewer;
};

namespace {

// A placeholder rectangle for the heading and the buttons, which CreateControls then hands to the
// layout.
const CRect kAny(0, 0, 10, 10);
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The order fixes the column numbers used elsewhere: 0 and 1 come from the queue record, 2 to 11
// from the texts array in Refill. A new or moved caption needs the same change there.
const char* const kColumns[] = {"Image UID",  "To Server",        "Patient ID", "Patient Name",
                                "Patient DOB", "Modality",        "Accession Number", "File Size",
                                "Study ID",    "Study UID",       "Series UID",  "Filename"};

CString DisplayName(const char* name)
{
    return CPersonNameFormat::FormatName("%l, %f", GetPersonNameGivenName(name), GetPersonNameFamilyName(name));
}

// Zero stands for no date and gives an empty cell; formatted as an OLE date it would read
// 1899/12/30. A value of 36526 gives 2000/01/01.
CString BirthDate(double value)
{
    if (value == 0)
        return CString();
    return COleDateTime(value).Format("%Y/%m/%d");
}

// For "/data/a.dcm" the last slash is at 5, so the text from 6 on, "a.dcm", is returned. Without a
// slash the whole path comes back, and an empty path stays empty.
CString FileName(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

CForwardedImageListDlg::CForwardedImageListDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Images To Be Forwarded");
    eraseBackground = TRUE;
    // The list posts its notifications with the row's handle.
    MapMessage(OCTRLP_TVN_DBLCLK, [this](WPARAM row, LPARAM) -> LRESULT {
        ShowPreview(reinterpret_cast<HTREEITEM>(row));
        return 0;
    });
    MapMessage(OCTRLP_TVN_RELEASED, [this](WPARAM, LPARAM) -> LRESULT {
        UpdateButtons();
        return 0;
    });
    MapMessage(OCTRLP_TVN_RCLICK, [this](WPARAM row, LPARAM) -> LRESULT {
        CopyMenu(reinterpret_cast<HTREEITEM>(row));
        return 0;
    });
}

CForwardedImageListDlg::~CForwardedImageListDlg() = default;

// The preview object can outlive its window, for instance once the user has closed it, so the
// handle is checked and null returned when the window is gone.
CWnd* CForwardedImageListDlg::GetPreview() const
{
    return m_preview && m_preview->GetSafeHwnd() ? m_preview.get() : nullptr;
}

void CForwardedImageListDlg::CreateControls()
{
    m_heading.Create("The following images are currently scheduled to be forwarded.", kChild | SS_LEFT, kAny, this,
                     IDC_HEADING);
    m_list.Create(kChild | WS_TABSTOP | WS_BORDER, CRect(0, 0, 900, 320), this, IDC_IMAGES);
    m_remove.Create("Remove the selected forwards", kChild | WS_TABSTOP, kAny, this, IDC_REMOVE);
    m_done.Create("Done", kChild | WS_TABSTOP, kAny, this, IDOK);
    for (COCTRLPButton* button : {&m_remove, &m_done}) {
        button->GetWidget()->setMinimumWidth(button == &m_remove ? 230 : 120);
        button->GetWidget()->setMinimumHeight(28);
    }
    CDialogLayout layout(this);
    layout.Add(&m_heading, 0, 0);
    layout.Add(&m_list, 1, 0);
    layout.AddButtonRow(2, {&m_remove, &m_done});
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CForwardedImageListDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    for (DWORD style : {OCTRLP_TVVS_HEADER, OCTRLP_TVS_FULLROWSELECT, OCTRLP_TVS_COLUMNLINES})
        m_list.SetStyle(style, 0, 0, 0);
    int column = 0;
    for (const char* caption : kColumns)
        m_list.InsertHeaderColumn(column++, OSPTranslate(caption), 0);
    // SWP_NOMOVE makes the two zeros for the position irrelevant; only the size of 980 by 460 is
    // applied.
    SetWindowPos(nullptr, 0, 0, 980, 460, SWP_NOMOVE | SWP_NOZORDER);
    Refill();
    return TRUE;
}

// The preview is owned by this dialog's window, so it is closed and released first, while its
// owner still exists.
BOOL CForwardedImageListDlg::DestroyWindow()
{
    if (m_preview && m_preview->GetSafeHwnd())
        m_preview->DestroyWindow();
    m_preview.reset();
    return COCTRLPDialog::DestroyWindow();
}

// Rebuilds the table from nothing, so row handles taken before a call must not be used after it.
// The rows are inserted between BeginUpdate and EndUpdate, and the columns are fitted once at the
// end instead of for each row.
void CForwardedImageListDlg::Refill()
{
    COSPStatusIndicator progress(OSPTranslate("Updating image list"));
    CWaitCursor wait;
    m_list.BeginUpdate();
    m_list.DeleteAllItems();
    const LONG count = theToStoreDatabase.GetRecordCount();
    LONG index = 0;
    LONG cursor = -1;
    _KRMToStoreRecord record;
    if (theToStoreDatabase.GetFirst(cursor)) {
        while (theToStoreDatabase.GetNextRecord(cursor, &record)) {
            // The count is read once before the loop, so the fraction is only an estimate if the
            // queue changes meanwhile. With four records the positions are 0, 0.25, 0.5 and 0.75;
            // a count of zero avoids the division.
            progress.SetPosition(count > 0 ? static_cast<double>(index++) / count : 0.0);
            const CString uid = KRMFieldText(record.entry.sopInstanceUid);
            const CString server = KRMFieldText(record.entry.serverNickname);
            const HTREEITEM row = m_list.InsertItem(uid);
            // The record number ties the row to its queue slot. OnRemove and ShowPreview read it
            // back by masking the low 32 bits.
            m_list.SetItemData(row, static_cast<DWORD>(record.recordNumber), 0);
            // An empty nickname is displayed as the translated "<All>". OnRemove has to accept
            // that text as the match for an empty nickname, so the two places must use the same
            // string.
            m_list.SetItemText(row, 1, server.IsEmpty() ? CString(OSPTranslate("<All>")) : server);
            _KRMImageRecord image;
            // A queued image without an image record still gets a row, with its UID, server and a
            // dash, so that it can be selected and removed.
            if (!theImageDatabase.FindImage(uid, &image)) {
                m_list.SetItemText(row, kFileNameColumn, "-");
                continue;
            }
            const _KRMImageEntry& entry = image.entry;
            const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
            struct stat status{};
            // An empty path is never passed to stat. When the file is not found the size cell
            // stays blank, while the other columns are still filled from the record.
            const bool exists = !path.IsEmpty() && ::stat(path.GetString(), &status) == 0;
            const CString texts[] = {KRMFieldText(entry.patientId),
                                     DisplayName(KRMFieldText(entry.patientName)),
                                     BirthDate(entry.patientBirthDate),
                                     KRMFieldText(entry.modality),
                                     KRMFieldText(entry.accessionNumber),
                                     exists ? OSPFormatByteSize(static_cast<uint32_t>(status.st_size), FALSE) : CString(),
                                     KRMFieldText(entry.studyId),
                                     KRMFieldText(entry.studyInstanceUid),
                                     KRMFieldText(entry.seriesInstanceUid),
                                     FileName(path)};
            // The offset of 2 skips the UID and server columns: texts[0], the patient ID, goes to
            // column 2 and texts[9], the file name, to column 11.
            for (int c = 0; c < 10; ++c)
                m_list.SetItemText(row, c + 2, texts[c]);
        }
    }
    m_list.EndUpdate();
    m_list.FitColumnWidths(TVI_ROOT, -1, FALSE, FALSE, TRUE);
    // The old selection went with the old rows, so the remove button must be set again.
    UpdateButtons();
}

// Gathers the handles up front, so that OnRemove works through a fixed list.
std::vector<HTREEITEM> CForwardedImageListDlg::SelectedRows()
{
    std::vector<HTREEITEM> rows;
    for (HTREEITEM row = m_list.GetFirstSelectedItem(); row; row = m_list.GetNextSelectedItem(row))
        rows.push_back(row);
    return rows;
}

void CForwardedImageListDlg::UpdateButtons() { m_remove.EnableWindow(m_list.GetSelectedCount() > 0); }

BOOL CForwardedImageListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_REMOVE && HIWORD(wParam) == BN_CLICKED) {
        OnRemove();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

// Nothing is deleted until each question has been answered with yes. The second question appears
// only when purging after forwarding is on, because taken out entries may then lead to the image
// itself being purged.
void CForwardedImageListDlg::OnRemove()
{
    const std::vector<HTREEITEM> rows = SelectedRows();
    if (rows.empty())
        return;
    const CString caption = OSPTranslate("Remove Image Forward Entries");
    if (!OSPMessageBoxYesNo(caption, "%s",
                            OSPTranslate("Are you sure you want to remove the selected image entries from the forward "
                                         "image list?")
                                .GetString()))
        return;
    if (theConfiguration.m_autoPurgeAfterForward &&
        !OSPMessageBoxYesNo(caption, "%s",
                            OSPTranslate("Auto-Purging of images has been enabled.   If you remove this entry from "
                                         "the forwarding list, the image may be automatically purged from the "
                                         "database.  Are you sure you want to remove the selected image entries from "
                                         "the forward image list?")
                                .GetString()))
        return;
    for (HTREEITEM row : rows) {
        // Only while the slot still holds the listed image and server: the
        // worker may have settled it and queued another image there.
        const auto number = static_cast<LONG>(m_list.GetItemData(row) & 0xFFFFFFFFu);
        _KRMToStoreRecord record;
        // A row whose record can no longer be read, or now holds another image, is passed over
        // without a message.
        if (theToStoreDatabase.ReadRecord(number, &record) &&
            KRMFieldText(record.entry.sopInstanceUid) == m_list.GetItemText(row, 0)) {
            const CString server = KRMFieldText(record.entry.serverNickname);
            const CString shown = m_list.GetItemText(row, 1);
            if (server == shown || (server.IsEmpty() && shown == OSPTranslate("<All>")))
                theToStoreDatabase.DeleteRecord(number);
        }
    }
    // Runs even if no record was deleted, so rows that were passed over are replaced by what the
    // queue holds now.
    Refill();
}

// At most one preview exists. A click on no row or on a cell item leaves the current one open;
// otherwise it is closed before the new image is looked up, so a failed lookup or load ends with
// no preview at all.
void CForwardedImageListDlg::ShowPreview(HTREEITEM row)
{
    if (!row || m_list.IsCellItem(row))
        return;
    COSPStatusIndicator progress(OSPTranslate("Loading DICOM Images"));
    if (m_preview && m_preview->GetSafeHwnd())
        m_preview->DestroyWindow();
    m_preview.reset();
    _KRMToStoreRecord record;
    if (!theToStoreDatabase.ReadRecord(static_cast<LONG>(m_list.GetItemData(row) & 0xFFFFFFFFu), &record))
        return;
    const CString uid = KRMFieldText(record.entry.sopInstanceUid);
    _KRMImageRecord image;
    if (!theImageDatabase.FindImage(uid, &image))
        return;
    const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
    if (path.IsEmpty() || !OSPFileExists(path))
        return;
    auto preview = std::make_unique<CForwardedImagePreview>();
    if (!preview->Open(this, path, uid))
        return;
    // Stored only after Open has succeeded, so GetPreview cannot return a half-built window; on
    // failure the local pointer releases it.
    m_preview = std::move(preview);
}

void CForwardedImageListDlg::CopyMenu(HTREEITEM row)
{
    if (!row)
        return;
    tagOCTRLPTreeHitInfo hit;
    m_list.GetColumnInfo(&hit);
    std::vector<CString> cells;
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
        cells.push_back(m_list.GetItemText(row, c));
    // The menu opens at the lower left corner of the cell that was hit. Those coordinates belong
    // to the body of the list, so that window, not the dialog, converts them to screen positions.
    CPoint at(hit.left, hit.bottom);
    m_list.GetBodyTree().ClientToScreen(&at);
    ShowRowCopyMenu(this, at, cells, hit.column);
}
