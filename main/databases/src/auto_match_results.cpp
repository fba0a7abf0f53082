#include "databases/auto_match_results.h"

#include <algorithm>
#include <cstring>

#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/cursor.h"

namespace {

// Copies a stored field (NUL-terminated within its width, or filling it) into
// an entry's field, cut to the width less one byte; the rest stays zero.
template <size_t N>
void CopyField(char (&target)[N], const char* field, size_t width)
{
    const void* end = std::memchr(field, 0, width);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
    std::memcpy(target, field, std::min(length, N - 1));
}

}  // namespace

void BuildAutoMatchEntry(const _KRMPatientRecord& record, _AutoMatchPatientEntry& entry)
{
    std::memset(&entry, 0, sizeof(entry));
    const _KRMPatientEntry& patient = record.entry;
    CopyField(entry.patientId, patient.patientId, sizeof patient.patientId);
    // The family name is the name's first "^" component, the given name its
    // second, as the person-name split gives them.
    const char* name = patient.patientName;
    const void* nameEnd = std::memchr(name, 0, sizeof patient.patientName);
    const size_t length = nameEnd ? static_cast<size_t>(static_cast<const char*>(nameEnd) - name)
                                  : sizeof patient.patientName;
    const char* caret = static_cast<const char*>(std::memchr(name, '^', length));
    const size_t familyLength = caret ? static_cast<size_t>(caret - name) : length;
    CopyField(entry.familyName, name, familyLength);
    if (caret) {
        const char* given = caret + 1;
        const size_t rest = length - familyLength - 1;
        const char* next = static_cast<const char*>(std::memchr(given, '^', rest));
        CopyField(entry.givenName, given, next ? static_cast<size_t>(next - given) : rest);
    }
    entry.birthDate = patient.birthDate;
    CopyField(entry.otherPatientIds, patient.otherPatientIds, sizeof patient.otherPatientIds);
    CopyField(entry.sex, patient.sex, sizeof patient.sex);
    CopyField(entry.speciesCode, patient.speciesDescription, sizeof patient.speciesDescription);
    CopyField(entry.breedCode, patient.breedDescription, sizeof patient.breedDescription);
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

// Each matching record becomes an entry as it is read, without a list of
// the records in between.
DWORD CAutoMatchResults::SearchByID(const char* text)
{
    Clear();
    CWaitCursor wait;
    _AutoMatchPatientEntry entry;
    Database().ForEachByIdPrefix(text, [&](const _KRMPatientRecord& record) {
        BuildAutoMatchEntry(record, entry);
        m_entries.Add(entry);
    });
    return GetCount();
}

DWORD CAutoMatchResults::SearchByName(const char* text)
{
    Clear();
    CWaitCursor wait;
    _AutoMatchPatientEntry entry;
    Database().ForEachByName(text, [&](const _KRMPatientRecord& record) {
        BuildAutoMatchEntry(record, entry);
        m_entries.Add(entry);
    });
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
