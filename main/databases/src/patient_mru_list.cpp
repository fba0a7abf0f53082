/*
 * Keeps the recently used patients, newest first, and mirrors the list in a file whose place
 * depends on the configured scope. Add, Remove and ShowMenu start with Refresh, which reloads the
 * list when the file's time differs from the remembered m_fileTime, so that entries written
 * elsewhere are taken in before the list is edited or shown. Add and Remove then locate an entry
 * with Find and, unless told not to, rewrite the whole file with Save. Indexes from Find hold only
 * until the next reload, since Load rebuilds the list.
 */
#include "databases/patient_mru_list.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "configuration/program_configuration.h"
#include "platform/crt_file.h"
#include "platform/file_system.h"
#include "platform/ole_date_time.h"
#include "platform/replace_file.h"
#include "platform/ui/menu.h"
#include "utility/buffered_file.h"
#include "utility/id_masker.h"
#include "utility/translator.h"

CPatientMRUList thePatientMRUList;

namespace {

constexpr int kEntrySize = static_cast<int>(sizeof(tagPatientMRUEntry));

// Zeroes the whole field first, because entries go to the file as raw bytes and leftovers would be
// written too. At most N - 1 characters are copied, so the last byte stays NUL; a null text leaves
// the field empty.
template <size_t N>
void CopyField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::strncpy(field, text, N - 1);
}

// A null b counts as an empty text, so it matches an empty stored field; a must not be null.
bool SameText(const char* a, const char* b)
{
    return strcasecmp(a, b ? b : "") == 0;
}

// The length is bounded by the field's width, so a field filled to its last byte is not read past
// its end.
CString Field(const char* field, size_t size)
{
    return CString(std::string(field, strnlen(field, size)).c_str());
}

#define FIELD_TEXT(entry, name) Field((entry).name, sizeof((entry).name))

}  // namespace

// Scope 0 gives a file per configuration, 1 one file for the configs folder and 2 one in the
// supplemental folder. Another scope gives an empty path, on which Load and Save return FALSE and
// FileTime returns 0.
CString CPatientMRUList::GetFilePath() const
{
    CString path;
    switch (theConfiguration.m_recentPatientScope) {
    case 0:
        path.Format("%s/%s_%s", theConfiguration.GetConfigsFolder().GetString(),
                    theConfiguration.GetConfigurationName().GetString(), "PatientMRU.DAT");
        break;
    case 1:
        path.Format("%s/%s", theConfiguration.GetConfigsFolder().GetString(), "GlobalPatientMRU.DAT");
        break;
    case 2:
        path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(), "SharedPatientMRU.DAT");
        break;
    default:
        break;
    }
    return path;
}

uint64_t CPatientMRUList::FileTime() const
{
    const CString path = GetFilePath();
    qm::platform::FileStatus status;
    if (path.IsEmpty() || !qm::platform::GetFileStatus(path, status))
        return 0;
    // Joins the two 32-bit halves into one number, so that times compare with a single test: high
    // 1 and low 5 give 4294967301. The cast must come before the shift, or the high half would be
    // lost.
    return (static_cast<uint64_t>(status.modified.dwHighDateTime) << 32) | status.modified.dwLowDateTime;
}

// The list is emptied before the path and file are tried, so a failed load leaves it empty.
// m_fileTime is then left as it was, and the next Refresh compares against the old time again.
BOOL CPatientMRUList::Load()
{
    m_entries.clear();
    const CString path = GetFilePath();
    if (path.IsEmpty())
        return FALSE;
    COSPBufferedFile file(51200);
    if (!file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    for (;;) {
        auto entry = std::make_unique<tagPatientMRUEntry>();
        std::memset(entry.get(), 0, sizeof(tagPatientMRUEntry));
        // The first block that cannot be read ends the loop, be it the end of the file or a
        // damaged block. Entries read before it are kept and the load still counts as done.
        if (!file.ReadSizedBlock(entry.get(), kEntrySize))
            break;
        // Text fields from another writer need not be terminated.
        entry->patientId[sizeof(entry->patientId) - 1] = '\0';
        entry->patientName[sizeof(entry->patientName) - 1] = '\0';
        entry->otherPatientIds[sizeof(entry->otherPatientIds) - 1] = '\0';
        entry->sex[sizeof(entry->sex) - 1] = '\0';
        entry->species[sizeof(entry->species) - 1] = '\0';
        entry->breed[sizeof(entry->breed) - 1] = '\0';
        m_entries.push_back(std::move(entry));
    }
    file.Close();
    m_fileTime = FileTime();
    return TRUE;
}

// Tests for a different time, not a later one, so a file replaced by an older copy is reloaded
// too. A reload drops changes that were made with doNotSave and not yet saved.
BOOL CPatientMRUList::Refresh()
{
    const uint64_t now = FileTime();
    if (now == m_fileTime)
        return TRUE;
    return Load();
}

BOOL CPatientMRUList::Save()
{
    const CString path = GetFilePath();
    if (path.IsEmpty())
        return FALSE;
    std::string bytes;
    bytes.reserve(m_entries.size() * (4 + sizeof(tagPatientMRUEntry)));
    for (const auto& entry : m_entries) {
        // Each entry is preceded by its size in four bytes, lowest first, whatever the machine's
        // byte order. A size of 300 (0x12C) would be written as 2C 01 00 00.
        const uint32_t size = kEntrySize;
        const char count[4] = {static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF),
                               static_cast<char>((size >> 16) & 0xFF), static_cast<char>(size >> 24)};
        bytes.append(count, 4);
        bytes.append(reinterpret_cast<const char*>(entry.get()), sizeof(tagPatientMRUEntry));
    }
    if (!qm::platform::ReplaceFileContents(path.GetString(), bytes.data(), bytes.size()))
        return FALSE;
    // Remembers the time of this object's own write, so that the next Refresh does not read back
    // what is already in memory.
    m_fileTime = FileTime();
    return TRUE;
}

// Returns the first match, which is the most recent one, or -1. A given birth date of 0 matches
// any stored date, but a given date does not match a stored 0. Other IDs and breed are not
// compared.
int CPatientMRUList::Find(const char* patientId, const char* patientName, DATE birthDate, const char* sex,
                          const char* species) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const tagPatientMRUEntry& e = *m_entries[i];
        if (SameText(e.patientId, patientId) && SameText(e.patientName, patientName) && SameText(e.sex, sex) &&
            SameText(e.species, species) && (birthDate == 0 || e.birthDate == birthDate))
            return static_cast<int>(i);
    }
    return -1;
}

void CPatientMRUList::Add(const char* patientId, const char* patientName, DATE birthDate,
                          const char* otherPatientIds, const char* sex, const char* species, const char* breed,
                          BOOL doNotSave)
{
    Refresh();
    const int found = Find(patientId, patientName, birthDate, sex, species);
    // Taking out the old entry before inserting at the front moves a known patient up instead of
    // listing it twice, and brings its other IDs and breed up to date.
    if (found >= 0)
        RemoveAt(found);
    auto entry = std::make_unique<tagPatientMRUEntry>();
    std::memset(entry.get(), 0, sizeof(tagPatientMRUEntry));
    CopyField(entry->patientId, patientId);
    CopyField(entry->patientName, patientName);
    entry->birthDate = birthDate;
    CopyField(entry->otherPatientIds, otherPatientIds);
    CopyField(entry->sex, sex);
    CopyField(entry->species, species);
    CopyField(entry->breed, breed);
    m_entries.insert(m_entries.begin(), std::move(entry));
    // New entries go in at the front, so the ones dropped from the back are the least recently
    // used.
    while (m_entries.size() > kMaxEntries)
        m_entries.pop_back();
    if (!doNotSave)
        Save();
}

void CPatientMRUList::Remove(const char* patientId, const char* patientName, DATE birthDate, const char* sex,
                             const char* species, BOOL doNotSave)
{
    Refresh();
    const int found = Find(patientId, patientName, birthDate, sex, species);
    if (found >= 0)
        RemoveAt(found);
    // The file is written even when no entry matched.
    if (!doNotSave)
        Save();
}

void CPatientMRUList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_entries.erase(m_entries.begin() + index);
}

// Builds a menu line such as "Rex (12)", a tab, then "2020/05/01; M", with the ID passed through
// the masker. The tab puts the details in the menu's right-hand column; without birth date and sex
// there is no tab.
CString CPatientMRUList::MenuText(const tagPatientMRUEntry& entry)
{
    CString text;
    text.Format("%s (%s)", FIELD_TEXT(entry, patientName).GetString(),
                OSPGetIDMasker().MaskID(FIELD_TEXT(entry, patientId)).GetString());
    const CString others = FIELD_TEXT(entry, otherPatientIds);
    if (!others.IsEmpty()) {
        CString shown = others.GetLength() > 24 ? others.Left(24) + "..." : others;
        CString part;
        part.Format("(%s)", shown.GetString());
        text += part;
    }
    CString details;
    if (entry.birthDate != 0)
        details = COleDateTime(entry.birthDate).Format("%Y/%m/%d");
    const CString sex = FIELD_TEXT(entry, sex);
    if (!sex.IsEmpty())
        details = details.IsEmpty() ? sex : details + "; " + sex;
    if (!details.IsEmpty()) {
        CString tail;
        tail.Format("\t%s", details.GetString());
        text += tail;
    }
    return text;
}

// The output parameters are set only when TRUE is returned; a cancelled menu, an empty list or a
// failed menu creation leaves them untouched.
BOOL CPatientMRUList::ShowMenu(CPoint point, CWnd* owner, CString& patientId, CString& patientName, DATE& birthDate,
                               CString& otherPatientIds, CString& sex, CString& species, CString& breed)
{
    Refresh();
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return FALSE;
    if (m_entries.empty()) {
        menu.AppendMenu(MF_STRING, 1, OSPTranslate("<There are currently no recently used patients>"));
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, owner);
        return FALSE;
    }
    // Commands are numbered from 1, since TrackPopupMenu returns 0 when nothing is chosen. Command
    // 3 therefore stands for m_entries[2].
    for (size_t i = 0; i < m_entries.size(); ++i)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(i + 1), MenuText(*m_entries[i]));
    const int chosen =
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, owner);
    if (chosen < 1 || chosen > GetCount())
        return FALSE;
    const tagPatientMRUEntry& e = *m_entries[static_cast<size_t>(chosen - 1)];
    patientId = FIELD_TEXT(e, patientId);
    patientName = FIELD_TEXT(e, patientName);
    birthDate = e.birthDate;
    otherPatientIds = FIELD_TEXT(e, otherPatientIds);
    sex = FIELD_TEXT(e, sex);
    species = FIELD_TEXT(e, species);
    breed = FIELD_TEXT(e, breed);
    return TRUE;
}
