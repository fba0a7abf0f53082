/*
 * Shows the failed image forwards kept in theFailedStoresDatabase and lets the user delete them,
 * queue them again, or correct their cause first. Refill copies the records into m_rows, and
 * SortBy orders that copy and rebuilds the list from it, so the screen is a snapshot that can fall
 * behind the database while the worker runs. Actions therefore go from a list row to its record
 * number, read the slot afresh and compare it with the snapshot before they touch it. Resubmission
 * goes through Requeue, which puts the image in theToStoreDatabase and then drops the failure.
 */
#include "dicom_client/failed_forwards_dlg.h"

#include <QWidget>

#include <algorithm>

#include "Ko/DicomDataset.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_client/client_image_store.h"
#include "dicom_client/mandatory_tags_dlg.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "dicom_client/row_copy_menu.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

// Kept as the untranslated key; OnCorrectAndResubmit passes it through OSPTranslate when it needs
// the caption.
constexpr const char* kCorrection = "Submission Correction";

CString UidOf(const _KRMFailedStoreRecord& record) { return KRMFieldText(record.entry.toStore.sopInstanceUid); }
CString ServerOf(const _KRMFailedStoreRecord& record) { return KRMFieldText(record.entry.toStore.serverNickname); }

// The same failure of the same image for the same server (a slot the worker
// freed and filled again holds another).
bool SameFailure(const _KRMFailedStoreRecord& a, const _KRMFailedStoreRecord& b)
{
    // The record number is left out on purpose of the comparison, since it names the slot and not
    // the failure. If slot 7 held an image that failed, was sent again and failed once more with
    // the same code, lastSubmitted is what tells the two failures apart.
    return UidOf(a) == UidOf(b) && ServerOf(a) == ServerOf(b) && a.entry.resultCode == b.entry.resultCode &&
           a.entry.lastSubmitted == b.entry.lastSubmitted;
}

}  // namespace

CFailedForwardsDlg::CFailedForwardsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Failed Forwards");
}

CFailedForwardsDlg::~CFailedForwardsDlg() = default;

// Builds the controls in code and places them on a grid of three rows: heading, list and five
// buttons. The heading and the list span the five button columns, so a button added to the last
// row needs both spans widened.
void CFailedForwardsDlg::CreateControls()
{
    // A placeholder rectangle, as the layout below decides where the controls go.
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_heading.Create("Select the failed forward entry in order to correct and resubmit the entry.", child | SS_LEFT,
                     r, this, IDC_HEADING);
    m_list.Create(child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 640, 260), this,
                  IDC_FAILURES);
    m_correct.Create("Correct And Resubmit", child | WS_TABSTOP, r, this, IDC_CORRECT);
    m_resubmit.Create("Resubmit", child | WS_TABSTOP, r, this, IDC_RESUBMIT);
    m_clearDuplicates.Create("Clear Duplicate Instance Errors", child | WS_TABSTOP, r, this, IDC_CLEAR_DUPLICATES);
    m_delete.Create("Delete", child | WS_TABSTOP, r, this, IDC_DELETE);
    m_ok.Create("OK", child | WS_TABSTOP, r, this, IDOK);
    // Owner-drawn buttons give the layout no size of their own.
    for (COCTRLPButton* button : {&m_correct, &m_resubmit, &m_clearDuplicates, &m_delete, &m_ok}) {
        // The longer caption of the clear button needs 250; the other four share 175.
        button->GetWidget()->setMinimumWidth(button == &m_clearDuplicates ? 250 : 175);
        button->GetWidget()->setMinimumHeight(28);
    }
    CDialogLayout layout(this);
    layout.Add(&m_heading, 0, 0, 1, 5);
    layout.Add(&m_list, 1, 0, 1, 5);
    layout.Add(&m_correct, 2, 0);
    layout.Add(&m_resubmit, 2, 1);
    layout.Add(&m_clearDuplicates, 2, 2);
    layout.Add(&m_delete, 2, 3);
    layout.Add(&m_ok, 2, 4);
    // Extra height goes to row 1, the list, so the heading and the buttons keep theirs when the
    // dialog grows.
    layout.SetRowStretch(1, 1);
}

// The columns must exist before Refill, because SortBy writes texts into columns 1 to 3 and sizes
// all four.
BOOL CFailedForwardsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_delete.toolTipText = OSPTranslate("Deletes the selected error.");
    m_clearDuplicates.toolTipText = OSPTranslate("Removes all duplicate instance warning messages.");
    m_resubmit.toolTipText = OSPTranslate("Resubmits the selected entries without any changes.");
    m_correct.toolTipText = OSPTranslate("Corrects the error and then resubmits the selected entry.");
    m_list.InsertColumn(0, OSPTranslate("Image UID"));
    m_list.InsertColumn(1, OSPTranslate("Server"));
    m_list.InsertColumn(2, OSPTranslate("Error"));
    m_list.InsertColumn(3, OSPTranslate("Error Message"));
    SetWindowPos(nullptr, 0, 0, 1000, 420, SWP_NOMOVE | SWP_NOZORDER);
    Refill();
    return TRUE;
}

// Takes a new snapshot of the database and shows it in the sort order last chosen. Call it after
// changing the database, otherwise the list goes on offering failures that are gone. An empty
// database, where GetFirst fails, leaves m_rows empty and the list blank.
void CFailedForwardsDlg::Refill()
{
    m_rows.clear();
    LONG cursor = -1;
    _KRMFailedStoreRecord record;
    if (theFailedStoresDatabase.GetFirst(cursor))
        while (theFailedStoresDatabase.GetNextRecord(cursor, &record))
            m_rows.push_back(record);
    SortBy(m_sortColumn);
}

// Sorts m_rows itself and then rebuilds the list from it, so both hold the same order. Rebuilding
// drops the selection, which is why the buttons are updated at the end.
void CFailedForwardsDlg::SortBy(int column)
{
    m_sortColumn = column;
    // Column 2 never reaches this choice in the sort below, so the last branch serves column 3,
    // the error message.
    auto text = [column](const _KRMFailedStoreRecord& r) {
        return column == 0 ? UidOf(r) : column == 1 ? ServerOf(r) : KRMFieldText(r.entry.errorDetails);
    };
    // A stable sort keeps the earlier order among equal rows: a click on Image UID and then on
    // Server lists the images of each server by UID. The texts compare without regard to case.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const _KRMFailedStoreRecord& a, const _KRMFailedStoreRecord& b) {
        // Errors sort by their numeric code and not by the text shown, so rows of one code stand
        // together, though not in alphabetical order. That helps when selecting entries for a
        // correction, which must share a code.
        if (column == 2)
            return a.entry.resultCode < b.entry.resultCode;
        return text(a).CompareNoCase(text(b)) < 0;
    });
    m_list.DeleteAllItems();
    for (const _KRMFailedStoreRecord& row : m_rows) {
        const int index = m_list.InsertItem(m_list.GetItemCount(), UidOf(row));
        if (index < 0)
            continue;
        // The row carries its record number and not its index in m_rows. A row that could not be
        // inserted is skipped above, after which list index and vector index would no longer
        // agree.
        m_list.SetItemData(index, static_cast<DWORD_PTR>(row.recordNumber));
        m_list.SetItemText(index, 1, ServerOf(row));
        m_list.SetItemText(index, 2, CKRMDatabaseFailedStores::GetEntryResultText(&row));
        m_list.SetItemText(index, 3, KRMFieldText(row.entry.errorDetails));
    }
    for (int c = 0; c < 4; ++c)
        m_list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
    UpdateButtons();
}

// Delete and the two resubmit buttons follow the selection. Clear Duplicates works on the whole
// list, so it depends on whether the snapshot holds a duplicate error, selected or not.
void CFailedForwardsDlg::UpdateButtons()
{
    const BOOL selected = m_list.GetSelectedCount() > 0;
    m_delete.EnableWindow(selected);
    m_resubmit.EnableWindow(selected);
    m_correct.EnableWindow(selected);
    m_clearDuplicates.EnableWindow(std::any_of(m_rows.begin(), m_rows.end(), [](const _KRMFailedStoreRecord& r) {
        return r.entry.resultCode == CKRMDatabaseFailedStores::DuplicateInstance;
    }));
}

// Handles clicks on the four action buttons. OK, like other commands, falls through to the base
// class, which closes the dialog.
BOOL CFailedForwardsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_DELETE: OnDelete(); return TRUE;
        case IDC_CLEAR_DUPLICATES: OnClearDuplicates(); return TRUE;
        case IDC_RESUBMIT: OnResubmit(); return TRUE;
        case IDC_CORRECT: OnCorrectAndResubmit(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Handles the mouse notifications of the failure list and leaves the rest to the base class. A
// double click starts the correction for the current selection, and a click on a column header
// sorts by that column.
BOOL CFailedForwardsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_FAILURES) {
        switch (header->code) {
        case NM_CLICK: UpdateButtons(); return TRUE;
        case NM_DBLCLK: OnCorrectAndResubmit(); return TRUE;
        case NM_RCLICK: {
            const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            // A right click beside the rows reports item -1, for which there are no cells to copy;
            // the buttons are still brought up to date.
            if (activate->iItem >= 0)
                CopyMenu(activate->iItem, activate->iSubItem, activate->ptAction);
            UpdateButtons();
            return TRUE;
        }
        case LVN_COLUMNCLICK: SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem); return TRUE;
        default: break;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// Hands the texts of the whole row to the menu together with the clicked column. The click
// position is relative to the list, so it is converted to screen coordinates first.
void CFailedForwardsDlg::CopyMenu(int row, int column, POINT at)
{
    std::vector<CString> cells;
    for (int c = 0; c < m_list.GetColumnCount(); ++c)
        cells.push_back(m_list.GetItemText(row, c));
    m_list.ClientToScreen(&at);
    ShowRowCopyMenu(this, at, cells, column);
}

// Reads the record behind a list row afresh from the database. It succeeds if the row's number is
// in the snapshot, the slot can still be read, and the slot still holds the failure the user sees.
// If slot 5 was listed for one image and now holds another, the result is FALSE, although record
// has then been filled, so use record only after TRUE.
BOOL CFailedForwardsDlg::ReadListed(int row, _KRMFailedStoreRecord& record) const
{
    const auto number = static_cast<LONG>(m_list.GetItemData(row));
    const auto listed = std::find_if(m_rows.begin(), m_rows.end(),
                                     [number](const _KRMFailedStoreRecord& r) { return r.recordNumber == number; });
    return listed != m_rows.end() && theFailedStoresDatabase.ReadRecord(number, &record) &&
           SameFailure(record, *listed);
}

// All or nothing: the first selected row that has changed or gone makes it return FALSE, and
// records may then hold the rows read before it. With no selection it returns TRUE and an empty
// vector, so the caller checks for that too.
BOOL CFailedForwardsDlg::ReadSelected(std::vector<_KRMFailedStoreRecord>& records)
{
    records.clear();
    POSITION position = m_list.GetFirstSelectedItemPosition();
    while (position) {
        _KRMFailedStoreRecord record;
        if (!ReadListed(m_list.GetNextSelectedItem(position), record))
            return FALSE;
        records.push_back(record);
    }
    return TRUE;
}

// Deletes by slot number after comparing the slot with the record passed in, which may be a row of
// m_rows or a copy read earlier. FALSE means that the slot could not be read, holds another
// failure, or could not be deleted.
BOOL CFailedForwardsDlg::DeleteIfStillListed(const _KRMFailedStoreRecord& record)
{
    // The worker may have deleted the listed failure meanwhile and filed
    // another one in its slot: that one is not the user's to delete.
    _KRMFailedStoreRecord now;
    if (!theFailedStoresDatabase.ReadRecord(record.recordNumber, &now) || !SameFailure(now, record))
        return FALSE;
    return theFailedStoresDatabase.DeleteRecord(record.recordNumber);
}

// Queues the image for the given server and then removes its failure. The order matters: if
// queueing fails, the failure stays listed and can be tried again, whereas deleting first would
// lose the only entry the user can act on. The result reports the queueing alone; a failure that
// has already changed or gone does not turn it into FALSE.
BOOL CFailedForwardsDlg::Requeue(const _KRMFailedStoreRecord& record, const char* server)
{
    if (!theToStoreDatabase.QueueImageBySopUid(UidOf(record), server, nullptr, 0))
        return FALSE;
    DeleteIfStillListed(record);
    return TRUE;
}

// Deletes the selected failures after a confirmation. Rows whose slot has changed since the last
// Refill are passed over without a message, and the Refill at the end shows what the database
// holds now.
void CFailedForwardsDlg::OnDelete()
{
    if (m_list.GetSelectedCount() == 0 ||
        !OSPMessageBoxYesNo(OSPTranslate("Delete Selected Entries"), "%s",
                            OSPTranslate("Are you sure you want to delete the selected entries?").GetString()))
        return;
    // The list must stay as it is while the position walks through the selection, so Refill waits
    // until the loop is done.
    POSITION position = m_list.GetFirstSelectedItemPosition();
    while (position) {
        _KRMFailedStoreRecord record;
        if (ReadListed(m_list.GetNextSelectedItem(position), record))
            theFailedStoresDatabase.DeleteRecord(record.recordNumber);
    }
    Refill();
}

// Works on the snapshot and not on the selection. Duplicate errors filed after the last Refill
// were not on screen when the user agreed, so they stay and appear with the Refill at the end.
void CFailedForwardsDlg::OnClearDuplicates()
{
    const auto duplicate = [](const _KRMFailedStoreRecord& r) {
        return r.entry.resultCode == CKRMDatabaseFailedStores::DuplicateInstance;
    };
    if (std::none_of(m_rows.begin(), m_rows.end(), duplicate) ||
        !OSPMessageBoxYesNo(OSPTranslate("Clear Duplicate Entries"), "%s",
                            OSPTranslate("Are you sure you want to remove all duplicate entry errors?").GetString()))
        return;
    for (const _KRMFailedStoreRecord& row : m_rows)
        if (duplicate(row))
            DeleteIfStillListed(row);
    Refill();
}

// Sends each selected image back to the server it failed on, whatever the error code, so a mixed
// selection is accepted here, unlike in OnCorrectAndResubmit. Entries that changed meanwhile, or
// that could not be queued, are left alone.
void CFailedForwardsDlg::OnResubmit()
{
    if (m_list.GetSelectedCount() == 0 ||
        !OSPMessageBoxYesNo(
            OSPTranslate("Resubmit Without Changes"), "%s",
            OSPTranslate("Are you sure you want to resubmit the selected entries without making changes?").GetString()))
        return;
    POSITION position = m_list.GetFirstSelectedItemPosition();
    while (position) {
        _KRMFailedStoreRecord record;
        if (ReadListed(m_list.GetNextSelectedItem(position), record))
            Requeue(record, ServerOf(record));
    }
    Refill();
}

// Chooses the remedy by result code, which is why the selection must share one code. The records
// are read once, before the questions are asked; DeleteIfStillListed checks each slot again later,
// as the worker may act while a message box is open. The early returns change nothing and keep the
// selection, while the ways out of the switch lead to Refill.
void CFailedForwardsDlg::OnCorrectAndResubmit()
{
    const CString caption = OSPTranslate(kCorrection);
    if (m_list.GetSelectedCount() == 0) {
        OSPMessageBoxInfo(caption, "%s",
                          OSPTranslate("Nothing was selected.  Please select at least one record before attempting "
                                       "data corrections.")
                              .GetString());
        return;
    }
    std::vector<_KRMFailedStoreRecord> records;
    if (!ReadSelected(records) || records.empty()) {
        OSPMessageBoxInfo(caption, "%s",
                          OSPTranslate("Unable to obtain one or more of the selected records.  Please check the "
                                       "selected records and then retry the operation.")
                              .GetString());
        return;
    }
    // The first record sets the code and the others are held against it: two MissingData entries
    // pass, while a MissingData entry beside an UnableToConnect entry is refused.
    const uint32_t kind = records.front().entry.resultCode;
    if (std::any_of(records.begin(), records.end(),
                    [kind](const _KRMFailedStoreRecord& r) { return r.entry.resultCode != kind; })) {
        OSPMessageBoxInfo(caption, "%s",
                          OSPTranslate("You have selected multiple entries.  All of the selected entries must have "
                                       "the same error code.  You cannot correct multiple entries with different "
                                       "error codes at the same time.")
                              .GetString());
        return;
    }
    using Kind = CKRMDatabaseFailedStores::ResultCode;
    switch (kind) {
    // These four codes share one remedy: the image is queued again as it is, and the user may pick
    // another server for it.
    case Kind::GeneralFailure: case Kind::NoServersDefined: case Kind::NoAcceptingServers: case Kind::UnableToConnect: {
        if (!OSPMessageBoxYesNo(OSPTranslate("Resubmit Entries"), "%s",
                                OSPTranslate("Are you sure you want to resubmit the selected entries?").GetString()))
            break;
        const std::vector<COCTRLPOnTheFlyDialog::ButtonEntry> buttons{
            {OSPTranslate("Resubmit as it is"), kResubmitAsItIs, 0, OSP_NO_COLOR},
            {OSPTranslate("Submit to a different server"), kOtherServer, 0, OSP_NO_COLOR},
            {OSPTranslate("Cancel"), kCancelChoice, 0, OSP_NO_COLOR}};
        const int choice = COCTRLPOnTheFlyDialog::ShowButtonChoice(
            this, OSPTranslate("Correct and Resubmit?"), OSPTranslate("How did you want to resubmit the images?"), 0,
            OSP_NO_COLOR, CRect(0, 0, 420, 200), 60, buttons);
        // Testing for the two accepted answers, and not for Cancel, makes other results, such as a
        // closed dialog, count as no.
        if (choice != kResubmitAsItIs && choice != kOtherServer)
            break;
        CString server;
        if (choice == kOtherServer) {
            CStringArray names;
            theDicomServers().AppendStorageServerNames(names, FALSE, FALSE);
            if (names.GetSize() == 0) {
                OSPMessageBoxWarning(OSPTranslate("Data Correction"), "%s",
                                     OSPTranslate("Note that no viable DICOM Data Server definitions could be found.  "
                                                  "The selected images cannot be submitted to a different server.")
                                         .GetString());
                break;
            }
            // The first name is the starting value of the choice. The dialog gets the address of
            // this variable, and an empty name afterwards is treated like a cancel.
            server = names[0];
            if (!COCTRLPOnTheFlyDialog::ShowComboChoice(this, OSPTranslate("Submit to a different server"),
                                                        OSPTranslate("Select the server to submit the images to."), 0,
                                                        OSP_NO_COLOR, CRect(0, 0, 420, 200), 40, {}, names, &server,
                                                        FALSE, OSPTranslate("OK"), OSPTranslate("Cancel")) ||
                server.IsEmpty())
                break;
        }
        // One chosen server serves the whole selection, but without one each record goes back to
        // its own server, as the selected entries may name different ones.
        for (const _KRMFailedStoreRecord& record : records)
            Requeue(record, choice == kOtherServer ? server : ServerOf(record));
        break;
    }
    case Kind::InvalidFile:
        OSPMessageBoxWarning(OSPTranslate("Invalid File Detected"), "%s",
                             OSPTranslate("The files for the referenced Image UIDs are no longer valid. These images "
                                          "cannot be resubmitted to the server.")
                                 .GetString());
        break;
    // Asks nothing beforehand, since the tag dialog shown for each image can be cancelled.
    case Kind::MissingData: CorrectMissingData(records); break;
    // For a duplicate, the remedy is to drop the error; nothing is queued again.
    case Kind::DuplicateInstance:
        if (OSPMessageBoxYesNo(OSPTranslate("Clear Duplicate Entries"), "%s",
                               OSPTranslate("Are you sure you want to remove these duplicate entry errors?").GetString()))
            for (const _KRMFailedStoreRecord& record : records)
                DeleteIfStillListed(record);
        break;
    case Kind::StorageCommitmentError:
        if (OSPMessageBoxYesNo(OSPTranslate("Storage Commitment Error"), "%s",
                               OSPTranslate("The images UID's storage commitment could not be validated.  Are you sure "
                                            "you want to resubmit the selected entries?")
                                   .GetString()))
            for (const _KRMFailedStoreRecord& record : records)
                Requeue(record, ServerOf(record));
        break;
    // Other result codes have no remedy here, so the list is just refreshed.
    default: break;
    }
    Refill();
}

// Takes the images one at a time: find the server and the file, let the user fill in the tags,
// save the image, then queue it. The first problem or cancel ends the whole run. With three
// records and a cancel at the second, the first is already saved and queued, while the second and
// third stay in the list.
void CFailedForwardsDlg::CorrectMissingData(const std::vector<_KRMFailedStoreRecord>& records)
{
    for (const _KRMFailedStoreRecord& record : records) {
        const CString uid = UidOf(record), serverName = ServerOf(record);
        // The server is needed before the file is opened, because its entry decides which
        // mandatory tags are added and is also given to the tag dialog.
        const CKoDicomServerEntry* server = theDicomServers().FindByName(serverName);
        if (!server) {
            OSPMessageBoxWarning(OSPTranslate("Server Entry No Longer Defined"),
                                 OSPTranslate("The server entry '%s' is no longer defined.  This image cannot be "
                                              "resubmitted to this server."),
                                 serverName.GetString());
            return;
        }
        const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
        if (path.IsEmpty() || !OSPFileExists(path)) {
            OSPMessageBoxWarning(OSPTranslate("Image Entry No Longer Exists"),
                                 OSPTranslate("The image entry for '%s' could no longer be located.  This image "
                                              "cannot be resubmitted to the server."),
                                 uid.GetString());
            return;
        }
        const Ko::Dicom::Dataset dataset{Ko::Path(path.GetString())};
        if (!dataset) {
            OSPMessageBoxWarning(OSPTranslate("Image File Could Not Be Read"),
                                 OSPTranslate("The corresponding image file could not be read. %s. Please retry the "
                                              "operation at a later time."),
                                 GetKoLastErrorMessage().GetString());
            return;
        }
        // Runs before the dialog opens, so that the dialog receives the dataset with the missing
        // tags already added.
        server->AddMissingMandatoryTags(dataset);
        CMandatoryTagsDlg tags(this);
        tags.m_dataset = dataset;
        tags.m_server = server;
        if (tags.DoModal() != IDOK)
            return;
        ImageStoreRequest request;
        request.dataset = dataset;
        request.origin = ImageOrigin::Correction;
        // The image is already in the database, as its file was found there above, so this store
        // is meant to replace it and not to add one.
        request.mode = ImageStoreMode::ReplaceOnly;
        // The image goes back to the server it failed on, below, not to all.
        request.forwarding = ImageForwarding::Never;
        const ImageStoreResult stored = theImageDatabase.StoreImage(DicomClientImageStore(), request);
        if (!stored.Stored()) {
            OSPMessageBoxWarning(OSPTranslate("Image File Could Not Be Saved"),
                                 OSPTranslate("The corresponding image file could not be saved. %s. Please retry the "
                                              "operation at a later time."),
                                 stored.message.GetString());
            return;
        }
        // Reached only once the corrected image is stored. The queue is given just the UID, so
        // queueing earlier could send the image without its corrections.
        Requeue(record, serverName);
    }
}
