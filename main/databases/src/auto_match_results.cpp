#include "databases/auto_match_results.h"

#include <cstring>
#include <vector>

#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/person_names.h"
#include "platform/ui/cursor.h"

namespace {

template <size_t N>
void CopyText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::strncpy(field, text, N - 1);
}

}  // namespace

void BuildAutoMatchEntry(const _KRMPatientRecord& record, _AutoMatchPatientEntry& entry)
{
    std::memset(&entry, 0, sizeof(entry));
    const _KRMPatientEntry& patient = record.entry;
    CopyText(entry.patientId, KRMFieldText(patient.patientId));
    CString given;
    CString family;
    SplitPersonNameGivenFamily(KRMFieldText(patient.patientName), given, family);
    CopyText(entry.givenName, given);
    CopyText(entry.familyName, family);
    entry.birthDate = patient.birthDate;
    CopyText(entry.otherPatientIds, KRMFieldText(patient.otherPatientIds));
    CopyText(entry.sex, KRMFieldText(patient.sex));
    CopyText(entry.speciesCode, KRMFieldText(patient.speciesDescription));
    CopyText(entry.breedCode, KRMFieldText(patient.breedDescription));
}

CAutoMatchResults& CAutoMatchResults::Global()
{
    static CAutoMatchResults results;
    return results;
}

CAutoMatchResults::CAutoMatchResults(CKRMDatabasePatients* database) : m_database(database) {}

CKRMDatabasePatients& CAutoMatchResults::Database() const
{
    return m_database ? *m_database : thePatientsDatabase;
}

DWORD CAutoMatchResults::SearchByID(const char* text)
{
    Clear();
    CWaitCursor wait;
    std::vector<_KRMPatientRecord> records;
    Database().FindByIdPrefix(text, records);
    _AutoMatchPatientEntry entry;
    for (const _KRMPatientRecord& record : records) {
        BuildAutoMatchEntry(record, entry);
        m_entries.Add(entry);
    }
    return GetCount();
}

DWORD CAutoMatchResults::SearchByName(const char* text)
{
    Clear();
    CWaitCursor wait;
    std::vector<_KRMPatientRecord> records;
    Database().FindByName(text, records);
    _AutoMatchPatientEntry entry;
    for (const _KRMPatientRecord& record : records) {
        BuildAutoMatchEntry(record, entry);
        m_entries.Add(entry);
    }
    return GetCount();
}

const _AutoMatchPatientEntry* CAutoMatchResults::GetEntry(DWORD index) const
{
    return index < GetCount() ? &m_entries.GetAt(index) : nullptr;
}

CString CAutoMatchResults::GetDisplayName(DWORD index) const
{
    const _AutoMatchPatientEntry* entry = GetEntry(index);
    if (!entry)
        return CString();
    CString name;
    name.Format("%s^%s", entry->familyName, entry->givenName);
    return name;
}
