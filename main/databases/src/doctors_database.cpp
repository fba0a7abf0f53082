#include "databases/doctors_database.h"

#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/doctor_list_dlg.h"
#include "databases/permissions.h"
#include "databases/record_text.h"
#include "utility/last_error.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

CKRMDatabaseDoctors theDoctorsDatabase;

CString CKRMDatabaseDoctors::GetDatabasePath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(), kFileName);
    return path;
}

BOOL CKRMDatabaseDoctors::Open()
{
    return OpenPath(GetDatabasePath());
}

BOOL CKRMDatabaseDoctors::OpenPath(const char* path)
{
    tagKRMDatabaseOpenOptions options;  // no conversion, no growth
    return OpenFile(path, kRecordSize, options);
}

LONG CKRMDatabaseDoctors::FindDoctor(const char* doctorId, _KRMDoctorRecord* record)
{
    COSPCriticalSectionLock lock(this);
    LONG cursor = -1;
    if (doctorId == nullptr || !GetFirst(cursor))
        return -1;
    _KRMDoctorRecord candidate;
    while (GetNext(cursor, &candidate)) {
        if (KRMFieldEqualsNoCase(candidate.entry.doctorId, sizeof(candidate.entry.doctorId), doctorId)) {
            if (record != nullptr)
                *record = candidate;
            return candidate.recordNumber;
        }
    }
    return -1;
}

BOOL CKRMDatabaseDoctors::AddOrUpdateDoctor(const _KRMDoctorEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    const CString id = KRMFieldText(entry->doctorId);
    if (id.IsEmpty())
        return TRUE;
    RefreshIndex();
    const LONG found = FindDoctor(id);
    if (found != -1)
        return UpdateDoctor(found, entry);
    // Stored through bounded copies: a caller's unterminated field never
    // becomes a longer text for a later reader.
    _KRMDoctorEntry stored = *entry;
    KRMSetFieldText(stored.doctorId, id);
    KRMSetFieldText(stored.name, KRMFieldText(entry->name));
    KRMSetFieldText(stored.address, KRMFieldText(entry->address));
    KRMSetFieldText(stored.phone, KRMFieldText(entry->phone));
    KRMSetFieldText(stored.email, KRMFieldText(entry->email));
    return AddFileRecord(&stored, TRUE) != -1;
}

BOOL CKRMDatabaseDoctors::UpdateDoctor(LONG recordNumber, const _KRMDoctorEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr || recordNumber == -1)
        return FALSE;
    if (KRMFieldIsEmpty(entry->doctorId, sizeof(entry->doctorId)))
        return TRUE;
    RefreshIndex();
    _KRMDoctorRecord stored;
    if (!GetRecord(recordNumber, &stored)) {
        OSPLastError = OSPTranslate("The specified entry does not exist");
        return FALSE;
    }
    if (KRMFieldText(stored.entry.doctorId) != KRMFieldText(entry->doctorId))
        return FALSE;
    std::memcpy(stored.entry.reserved, entry->reserved, sizeof(entry->reserved));
    KRMSetFieldText(stored.entry.name, KRMFieldText(entry->name));
    KRMSetFieldText(stored.entry.address, KRMFieldText(entry->address));
    KRMSetFieldText(stored.entry.phone, KRMFieldText(entry->phone));
    KRMSetFieldText(stored.entry.email, KRMFieldText(entry->email));
    return WriteFileRecord(recordNumber, &stored.entry, FALSE);
}

BOOL CKRMDatabaseDoctors::DeleteDoctor(LONG recordNumber)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen())
        return FALSE;
    RefreshIndex();
    return DeleteFileRecord(recordNumber, FALSE);
}

int CKRMDatabaseDoctors::GetDoctorNames(CStringArray& names)
{
    COSPCriticalSectionLock lock(this);
    names.RemoveAll();
    LONG cursor = -1;
    if (!GetFirst(cursor))
        return 0;
    _KRMDoctorRecord record;
    while (GetNext(cursor, &record)) {
        const CString name = KRMFieldText(record.entry.name);
        if (!name.IsEmpty())
            names.Add(name);
    }
    return static_cast<int>(names.GetSize());
}

BOOL CKRMDatabaseDoctors::ShowDoctorList(CWnd* parent)
{
    // "Modifying the doctor list" decides whether the permission is asked for.
    if (!CheckPermission(theConfiguration.m_doctorListNeedsPermission, KRM_PERM_DOCTOR_LIST, FALSE))
        return FALSE;
    CDoctorListDlg dialog(parent, *this);
    dialog.DoModal();
    return TRUE;
}
