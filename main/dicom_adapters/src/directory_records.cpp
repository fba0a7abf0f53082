/*
 * Writes a directory object to a file and reads UIDs or finds matches in a single series record;
 * the walk down to the series is left to the callers.
 */
#include "dicom_adapters/directory_records.h"

#include "Ko/Path.h"
#include "dicom_adapters/dicom_values.h"

using Ko::Dicom::DirectoryRecord;

namespace {

constexpr uint32_t kReferencedSopInstanceUidInFile = 0x00041511;
constexpr uint32_t kDirectoryRecordsReferencedSopInstanceUid = 0x00081155;
constexpr uint32_t kDirectoryRecordsSopInstanceUid = 0x00080018;

bool IsSeriesRecord(const DirectoryRecord& record)
{
    return !!record && CString(qm::dicom::ToCString(record.GetRecordType())).CompareNoCase("SERIES") == 0;
}

}  // namespace

BOOL WriteDicomDirectoryFile(const char* path, const Ko::Dicom::Directory& directory)
{
    if (!path || !directory)
        return FALSE;
    const Ko::Buffer bytes = directory.Write();
    if (!bytes || !bytes.GetData() || bytes.GetSize() == 0)
        return FALSE;
    // A partial write counts as a failure, as the number of bytes written must equal the buffer's
    // size.
    return Ko_WriteFile(Ko::Path(path).Get(), bytes.GetData(), bytes.GetSize()) == static_cast<LONG>(bytes.GetSize());
}

// Returns the number of child records, which exceeds the number of UIDs added when a child has
// none of the three tags. A record that is no series adds nothing and gives 0.
int GetSeriesRecordInstanceUids(const DirectoryRecord& record, CStringArray& uids)
{
    if (!IsSeriesRecord(record))
        return 0;
    const UINT count = record.GetCount();
    for (UINT i = 0; i < count; ++i) {
        const Ko::Dicom::Dataset child = record.GetAt(i).GetDataset();
        // The order is the preference: the first tag with a value wins and the break ends the
        // search, so a child adds at most one UID.
        for (const uint32_t tag : {kReferencedSopInstanceUidInFile, kDirectoryRecordsReferencedSopInstanceUid, kDirectoryRecordsSopInstanceUid}) {
            const CString uid = GetDicomString(child, tag);
            if (!uid.IsEmpty()) {
                uids.Add(uid);
                break;
            }
        }
    }
    return static_cast<int>(count);
}

// The series itself is tested before its children, and the search goes no deeper than these.
DirectoryRecord FindSeriesRecordWithText(const DirectoryRecord& record, uint32_t tag, const char* text)
{
    if (!IsSeriesRecord(record))
        return DirectoryRecord();
    if (!!FindDicomElementWithText(record.GetDataset(), tag, text))
        return record;
    const UINT count = record.GetCount();
    for (UINT i = 0; i < count; ++i) {
        DirectoryRecord child = record.GetAt(i);
        if (!!FindDicomElementWithText(child.GetDataset(), tag, text))
            return child;
    }
    return DirectoryRecord();
}
