// The patients of the local patient database that match what the operator
// typed into an ID or name field: one process-wide list, cleared before each
// search and whenever the pop-up that shows it closes. UI thread only.
#pragma once

#include <cstddef>

#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "utility/segmented_array.h"

struct _KRMPatientEntry;
struct _KRMPatientRecord;
class CKRMDatabasePatients;

struct _AutoMatchPatientEntry {
    char patientId[64];
    char givenName[64];
    char familyName[64];
    double birthDate;  // OLE date, 0 for none
    char otherPatientIds[64];
    char sex[16];
    char speciesCode[32];
    char breedCode[32];
};
static_assert(sizeof(_AutoMatchPatientEntry) == 344);
static_assert(offsetof(_AutoMatchPatientEntry, birthDate) == 192);
static_assert(offsetof(_AutoMatchPatientEntry, otherPatientIds) == 200);
static_assert(offsetof(_AutoMatchPatientEntry, sex) == 264);
static_assert(offsetof(_AutoMatchPatientEntry, speciesCode) == 280);
static_assert(offsetof(_AutoMatchPatientEntry, breedCode) == 312);

// Writes every byte of the entry: the record's fields, texts cut to their
// width less one byte and zeros after them.
void BuildAutoMatchEntry(const _KRMPatientRecord& record, _AutoMatchPatientEntry& entry);
void BuildAutoMatchEntry(const _KRMPatientEntry& patient, _AutoMatchPatientEntry& entry);

class CAutoMatchResults {
public:
    // The program's one list, over the program's patient database.
    static CAutoMatchResults& Global();

    explicit CAutoMatchResults(CKRMDatabasePatients* database = nullptr);

    // Patients whose ID begins with the text, ignoring case, in database order.
    DWORD SearchByID(const char* text);
    // Patients whose name contains the text anywhere, ignoring case.
    DWORD SearchByName(const char* text);
    // The list keeps its room for the next search, as the operator's typing
    // searches again at every key.
    void Clear() { m_entries.RemoveAllKeepingRoom(); }

    DWORD GetCount() const { return m_entries.GetCount(); }
    // nullptr beyond the count.
    const _AutoMatchPatientEntry* GetEntry(DWORD index) const;
    // "family^given"; empty beyond the count.
    CString GetDisplayName(DWORD index) const;

private:
    CKRMDatabasePatients& Database() const;

    CKRMDatabasePatients* m_database;
    COTPArray<_AutoMatchPatientEntry> m_entries;
};
