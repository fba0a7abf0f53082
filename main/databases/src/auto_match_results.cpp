#include "databases/auto_match_results.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/cursor.h"

namespace {

// Entries are built eight bytes at a time: the end of a text and a caret
// are found by the zero-byte test on a word, and every word of the entry is
// written whole (a text's bytes, zeros past them), so that it is written
// once instead of zeroed first. A short prefix matches every patient, and
// then building the entries was a third of the search.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

uint64_t Word(const char* at)
{
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Where the first byte equal to `c` lies among the `length` bytes at
// `text`, `length` when none does. Reads whole words: up to seven bytes
// past the length, which must lie within the record.
size_t Find(const char* text, size_t length, char c)
{
    const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    for (size_t at = 0; at < length; at += 8) {
        const uint64_t word = Word(text + at) ^ pattern;
        // The lowest flagged byte is the first equal one (a flag above it
        // may be false).
        const uint64_t equal = (word - kOnes) & ~word & kHighs;
        if (equal != 0)
            return std::min(length, at + static_cast<size_t>(std::countr_zero(equal)) / 8);
    }
    return length;
}

// The text's first `length` bytes into the field, the rest of it zero;
// `length` is below the field's width.
template <size_t N>
void Put(char (&target)[N], const char* text, size_t length)
{
    static_assert(N % 8 == 0);
    for (size_t at = 0; at < N; at += 8) {
        uint64_t word = 0;
        if (at < length) {
            word = Word(text + at);
            if (length - at < 8)
                word &= (uint64_t{1} << (8 * (length - at))) - 1;
        }
        std::memcpy(target + at, &word, sizeof word);
    }
}

// A stored field (NUL-terminated within its width, or filling it) into an
// entry's field, cut to the width less one byte.
template <size_t N, size_t W>
void CopyField(char (&target)[N], const char (&field)[W])
{
    static_assert(W % 8 == 0 && W <= N);
    Put(target, field, std::min(Find(field, W, 0), N - 1));
}

}  // namespace

void BuildAutoMatchEntry(const _KRMPatientRecord& record, _AutoMatchPatientEntry& entry)
{
    BuildAutoMatchEntry(record.entry, entry);
}

void BuildAutoMatchEntry(const _KRMPatientEntry& patient, _AutoMatchPatientEntry& entry)
{
    static_assert(sizeof(_AutoMatchPatientEntry) ==
                  sizeof entry.patientId + sizeof entry.givenName + sizeof entry.familyName + sizeof entry.birthDate +
                      sizeof entry.otherPatientIds + sizeof entry.sex + sizeof entry.speciesCode +
                      sizeof entry.breedCode);  // every byte is some field's
    CopyField(entry.patientId, patient.patientId);
    // The family name is the name's first "^" component, the given name its
    // second, as the person-name split gives them.
    const char* name = patient.patientName;
    const size_t length = Find(name, sizeof patient.patientName, 0);
    const size_t familyLength = Find(name, length, '^');
    Put(entry.familyName, name, std::min(familyLength, sizeof entry.familyName - 1));
    if (familyLength < length) {
        const char* given = name + familyLength + 1;
        const size_t rest = length - familyLength - 1;
        Put(entry.givenName, given, std::min(Find(given, rest, '^'), sizeof entry.givenName - 1));
    } else {
        Put(entry.givenName, name, 0);
    }
    entry.birthDate = patient.birthDate;
    CopyField(entry.otherPatientIds, patient.otherPatientIds);
    CopyField(entry.sex, patient.sex);
    CopyField(entry.speciesCode, patient.speciesDescription);
    CopyField(entry.breedCode, patient.breedDescription);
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

// Each matching record becomes an entry as it is read, from the read
// buffer: no copy of the record comes in between (a short prefix matches
// every patient). The entry is made in a local first: one copy of it into
// the list's block costs less than the list's memory written field by
// field.
DWORD CAutoMatchResults::SearchByID(const char* text)
{
    Clear();
    CWaitCursor wait;
    _AutoMatchPatientEntry entry;
    Database().ForEachEntryByIdPrefix(text, [&](LONG, const _KRMPatientEntry& patient) {
        BuildAutoMatchEntry(patient, entry);
        m_entries.Add(entry);
    });
    return GetCount();
}

DWORD CAutoMatchResults::SearchByName(const char* text)
{
    Clear();
    CWaitCursor wait;
    _AutoMatchPatientEntry entry;
    Database().ForEachEntryByName(text, [&](LONG, const _KRMPatientEntry& patient) {
        BuildAutoMatchEntry(patient, entry);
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
