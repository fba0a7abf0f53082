// "Update Image Database": entries back in line with the files of the
// Images folder. Entries whose file is gone go, files without an entry get
// one, files of older folder layouts move to the flat place. The whole run
// holds the database's lock.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/image_database.h"
#include "databases/image_entry_builder.h"
#include "databases/images_database.h"
#include "databases/patient_extra_info_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/data_folders.h"
#include "platform/file_system.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/status_model.h"
#include "utility/string_array.h"
#include "utility/translator.h"

#include <dirent.h>

namespace {

// A folder below the Images folder that cannot be listed would look empty,
// and the removal pass would then take every entry of its files: name it.
CString FirstUnreadableFolder(const char* folder)
{
    DIR* directory = opendir(folder);
    if (directory == nullptr)
        return folder;
    CString unreadable;
    while (dirent* item = readdir(directory)) {
        const CString name = item->d_name;
        if (name == "." || name == "..")
            continue;
        CString path;
        path.Format("%s/%s", folder, name.GetString());
        // The listing's type spares a look at each image file; links and
        // entries of unknown type are looked at.
        const bool folderEntry = item->d_type == DT_DIR ||
                                 ((item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) && OSPFolderExists(path));
        if (folderEntry) {
            unreadable = FirstUnreadableFolder(path);
            if (!unreadable.IsEmpty())
                break;
        }
    }
    closedir(directory);
    return unreadable;
}

void MoveToPlace(const char* path, const CString& place)
{
    if (place.CompareNoCase(path) != 0)
        MoveFileEx(path, place, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

BOOL CKRMDatabaseImages::PlaceImageFile(const char* path, Ko::Dicom::Dataset& dataset)
{
    if (!qm::platform::DataFileRefusal(path).empty())
        return FALSE;
    dataset = Ko::Dicom::Dataset(Ko::Path(path));
    if (!dataset)
        return FALSE;
    const CString uid = GetDicomString(dataset, 0x00080018);
    if (!IsUidUsableAsFileName(uid))
        return FALSE;
    MoveToPlace(path, GetImagePath(uid));
    return GetImageEntry_ByImageUID(uid, nullptr, TRUE) != -1;
}

BOOL CKRMDatabaseImages::AddExistingImageFile(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen) {
        WarnOffline(FALSE);
        return FALSE;
    }
    _KRMImageEntry entry;
    if (!dataset || !BuildImageEntryFromDataset(dataset, &entry))
        return FALSE;
    entry.reservedA = wordA;
    entry.reservedB = wordB;
    if (!OSPFileExists(GetImagePath(KRMFieldText(entry.sopInstanceUid))))
        return TRUE;
    return EnterEntry(entry, nullptr) != -1;
}

void CKRMDatabaseImages::UpdateDatabase()
{
    COSPCriticalSectionLock lock(this);
    const LONG entries = m_bOpen ? RefreshIndex() : 0;
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Getting list of files ..."), 1.0, 0);
    auto finish = [&] { status.EndLevel(level); };
    if (!m_bOpen) {
        finish();
        return;
    }
    std::vector<tagOCTRLPOnTheFlyDialogOptionListEntry> options = {
        {0, OSPTranslate("Add patient information to the extra patient info database")},
        {1, OSPTranslate("Process as if we are the only ones writting to the database")}};
    if (!COCTRLPOnTheFlyDialog::ShowCheckBoxList(AfxGetMainWnd(), OSPTranslate("Update Image Database"),
                                                 OSPTranslate("What update options did you want to enable during "
                                                              "the update process?"),
                                                 0, OSP_NO_COLOR, options, CRect(0, 0, 420, 220), 60)) {
        finish();
        return;
    }
    const BOOL addExtraInfo = options[0].state != 0;
    const BOOL refreshLookups = options[1].state == 0;

    const CString unreadable = FirstUnreadableFolder(GetImagesFolder());
    if (!unreadable.IsEmpty() && OSPFolderExists(GetImagesFolder())) {
        OSPSetLastErrorFormatted("The folder '%s' could not be read; the image database was not updated.",
                                 unreadable.GetString());
        OSPMessageBoxWarning(OSPTranslate("Update Image Database"), "%s", OSPLastError.GetString());
        finish();
        return;
    }

    // The entries are made again from the files whenever the run is
    // repeated, so they are flushed to the disk once, at its end, rather
    // than record by record.
    struct DeferredFlushes {
        explicit DeferredFlushes(CDbyteFile& file) : m_file(file) { m_file.DeferFlushes(TRUE); }
        ~DeferredFlushes() { m_file.DeferFlushes(FALSE); }
        CDbyteFile& m_file;
    } deferred(m_File);
    // The run's own lookups use the indexes as it updates them; the file is
    // read again once, when the run ends.
    struct HeldRereads {
        explicit HeldRereads(BOOL& held) : m_held(held) { m_held = TRUE; }
        ~HeldRereads() { m_held = FALSE; }
        BOOL& m_held;
    } held(m_holdOwnAddRereads);
    CStringArray files;
    ListImageFiles(files);
    const INT_PTR fileCount = files.GetSize();
    auto addExtra = [&](const Ko::Dicom::Dataset& dataset) {
        if (addExtraInfo)
            thePatientExtraInfoDatabase.AddFromDataset(dataset);
    };
    // New entries go in a run at a time (one lock, write and change step
    // for the run's slots instead of for each entry). An image already
    // entered, or twice in the run, goes in alone, as a rewrite; so does
    // every image when the extra patient information follows each entry.
    constexpr size_t kEntriesPerRun = 512;
    std::vector<_KRMImageEntry> run;
    std::unordered_set<std::string> runUids;
    auto enterRun = [&] {
        EnterNewEntries(run);
        run.clear();
        runUids.clear();
    };
    // `rewriteKnown`: an image already entered (or already in the run) has
    // its entry rewritten from this file, as EnterEntry does; else the file
    // is passed over, as the lookup before the add passes over a file whose
    // image is entered.
    auto enter = [&](const Ko::Dicom::Dataset& dataset, bool rewriteKnown) {
        if (addExtraInfo) {
            if (AddExistingImageFile(dataset, 0, 0))
                addExtra(dataset);
            return;
        }
        _KRMImageEntry entry;
        if (!dataset || !BuildImageEntryFromDataset(dataset, &entry))
            return;
        entry.reservedA = 0;
        entry.reservedB = 0;
        const CString uid = KRMFieldText(entry.sopInstanceUid);
        if (!OSPFileExists(GetImagePath(uid)))
            return;
        CString key = uid;
        key.MakeUpper();
        if (runUids.count(key.GetString()) != 0 || GetImageEntry_ByImageUID(uid, nullptr, FALSE) != -1) {
            if (!rewriteKnown)
                return;
            enterRun();
            EnterEntry(entry, nullptr);
            return;
        }
        run.push_back(entry);
        runUids.insert(key.GetString());
        if (run.size() >= kEntriesPerRun)
            enterRun();
    };
    auto position = [&](INT_PTR i) {
        if (i % 10 == 0 && fileCount > 0)
            status.SetPosition(level, static_cast<double>(i) / static_cast<double>(fileCount));
    };

    if (entries != 0) {
        status.SetCaption(level, OSPTranslate("Removing invalid references ..."));
        // The listed files by their path in capitals, as the paths compare
        // without regard to case: one lookup an entry, not a pass over the
        // list.
        std::unordered_set<std::string> listed;
        listed.reserve(static_cast<size_t>(fileCount));
        for (INT_PTR i = 0; i < fileCount; ++i) {
            CString path = files[i];
            path.MakeUpper();
            listed.insert(path.GetString());
        }
        LONG cursor = m_File.FindFirstRecord();
        LONG visited = 0;
        _KRMImageEntry entry;
        LONG slot = -1;
        while (cursor != -1 && m_File.FindNextRecord(cursor, &entry, &slot) == 1) {
            ++visited;
            status.SetPosition(level, std::min(1.0, static_cast<double>(visited) / entries));
            CString path = BuildImageFilePath(*this, entry);
            path.MakeUpper();
            if (listed.count(path.GetString()) != 0)
                continue;
            if (DeleteFileRecord(slot, FALSE))
                RemoveIndexKeys(entry, slot);
        }
        ForceRebuildOnNextRefresh();
        RefreshIndex();
        status.SetCaption(level, OSPTranslate("Looking for new entries ..."));
        for (INT_PTR i = 0; i < fileCount; ++i) {
            position(i);
            CString folder, base, extension;
            OSPSplitPathParts(files[i], folder, base, extension);
            if (GetImageEntry_ByImageUID(base, nullptr, refreshLookups) != -1)
                continue;
            Ko::Dicom::Dataset dataset(nullptr);
            if (PlaceImageFile(files[i], dataset) || !dataset)
                continue;
            enter(dataset, false);
        }
        enterRun();
    } else {
        status.SetCaption(level, OSPTranslate("Adding new entries ..."));
        for (INT_PTR i = 0; i < fileCount; ++i) {
            position(i);
            const Ko::Dicom::Dataset dataset{Ko::Path(files[i])};
            if (!dataset)
                continue;
            const CString uid = GetDicomString(dataset, 0x00080018);
            if (!IsUidUsableAsFileName(uid))
                continue;
            MoveToPlace(files[i], GetImagePath(uid));
            enter(dataset, true);
        }
        enterRun();
    }
    m_holdOwnAddRereads = FALSE;
    RefreshIndex();
    finish();
}
