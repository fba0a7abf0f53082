/*
 * Keeps the switch state of each imaging plug-in, matched by file name without regard to case, and
 * stores the states in a binary file. Reading ends by matching the entries with the manager's
 * plug-ins, so the manager must know its plug-ins before a read. Changes stay in memory until Save
 * writes them. The adapter at the end offers the same list through an interface of named switches.
 */
#include "capture/ixdll_on_off_list.h"

#include <cstring>
#include <string>

#include "capture/ixdll_manager.h"
#include "configuration/program_configuration.h"
#include "platform/replace_file.h"
#include "utility/buffered_file.h"

namespace qm::capture {

namespace {

// Without its last dot and what follows.
CString WithoutExtension(const char* fileName)
{
    // "scan.v2.dll" becomes "scan.v2"; a name without a dot stays whole.
    CString name(fileName);
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString Join(const CStringArray& names)
{
    CString text;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        if (i)
            text += ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

CString CIXDLLOnOffList::GetFilePath() { return theConfiguration.GetCaptureSwitchFilePath(); }

BOOL CIXDLLOnOffList::LoadFrom(const char*) { return Read(GetFilePath()); }

// Replaces the entries in memory and returns TRUE even if the file is missing: the list then
// starts empty and Synchronize enters each plug-in as enabled.
BOOL CIXDLLOnOffList::Read(const char* path)
{
    m_entries.clear();
    COSPBufferedFile file(51200);
    if (file.OpenRead(path, _SH_DENYWR)) {
        unsigned int count = 0;
        if (!file.Read(count))
            count = 0;
        for (unsigned int i = 0; i < count; ++i) {
            _IXDLLOnOffEntry entry{};
            // A short read ends the loop and keeps the whole records before it, so a count larger
            // than the file holds does no harm.
            if (file.ReadBytes(&entry, sizeof(entry)) != static_cast<int>(sizeof(entry)))
                break;
            // A record written by someone else need not end its name.
            entry.fileName[sizeof(entry.fileName) - 1] = 0;
            m_entries.push_back(entry);
        }
        file.Close();
    }
    Synchronize();
    return TRUE;
}

BOOL CIXDLLOnOffList::Write(const char* path) const
{
    std::string bytes;
    const auto count = static_cast<uint32_t>(m_entries.size());
    bytes.append(reinterpret_cast<const char*>(&count), sizeof(count));
    // Each record is written as it lies in memory, after a 4-byte count, and Read expects the
    // same. Changing the layout of _IXDLLOnOffEntry makes existing files unreadable.
    for (const _IXDLLOnOffEntry& entry : m_entries)
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof(entry));
    return qm::platform::ReplaceFileContents(path, bytes.data(), bytes.size()) ? TRUE : FALSE;
}

BOOL CIXDLLOnOffList::Save() const { return Write(GetFilePath()); }

// Adds plug-ins not yet listed as enabled, then drops entries whose plug-in the manager does not
// know. Run against a manager with no plug-ins it would empty the list, and a later Save would
// lose the stored states.
void CIXDLLOnOffList::Synchronize()
{
    for (int i = 0; i < m_manager.GetCount(); ++i) {
        const CString title = m_manager.GetAt(i)->GetFileTitle();
        if (!Find(title))
            SetState(title, 1);
    }
    std::erase_if(m_entries, [this](const _IXDLLOnOffEntry& entry) {
        return m_manager.FindByFileName(entry.fileName) == nullptr;
    });
}

// The pointer leads into the vector and is good only until an entry is added or removed.
_IXDLLOnOffEntry* CIXDLLOnOffList::Find(const char* fileName)
{
    for (_IXDLLOnOffEntry& entry : m_entries)
        if (CString(entry.fileName).CompareNoCase(fileName ? fileName : "") == 0)
            return &entry;
    return nullptr;
}

const _IXDLLOnOffEntry* CIXDLLOnOffList::Find(const char* fileName) const
{
    return const_cast<CIXDLLOnOffList*>(this)->Find(fileName);
}

BOOL CIXDLLOnOffList::IsEnabled(const char* fileName) const
{
    const _IXDLLOnOffEntry* entry = Find(fileName);
    // A plug-in that is not listed counts as enabled, and any state but 0 means on. IsDisabled
    // follows the same rule, so an unlisted name is not disabled.
    return entry ? (entry->state != 0 ? TRUE : FALSE) : TRUE;
}

BOOL CIXDLLOnOffList::IsDisabled(const char* fileName) const
{
    const _IXDLLOnOffEntry* entry = Find(fileName);
    return entry && entry->state == 0;
}

// Updates the entry or appends a new one, so Enable and Disable may also add names the list did
// not have.
void CIXDLLOnOffList::SetState(const char* fileName, int32_t state)
{
    if (_IXDLLOnOffEntry* entry = Find(fileName)) {
        entry->state = state;
        return;
    }
    _IXDLLOnOffEntry entry{};
    entry.state = state;
    // The entry starts zeroed and the last byte is left alone, so a name that is too long is cut
    // but still ended.
    std::strncpy(entry.fileName, fileName ? fileName : "", sizeof(entry.fileName) - 1);
    m_entries.push_back(entry);
}

void CIXDLLOnOffList::EnableAll()
{
    for (_IXDLLOnOffEntry& entry : m_entries)
        entry.state = 1;
}

void CIXDLLOnOffList::DisableAll()
{
    for (_IXDLLOnOffEntry& entry : m_entries)
        entry.state = 0;
}

void CIXDLLOnOffList::Enable(const CStringArray& names)
{
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        SetState(names[i], 1);
}

void CIXDLLOnOffList::Disable(const CStringArray& names)
{
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        SetState(names[i], 0);
}

CString CIXDLLOnOffList::SummaryName(const _IXDLLOnOffEntry& entry) const
{
    // Asking for the descriptive name mounts the plug-in, so this is used for enabled entries
    // only.
    if (CIXDLLObject* extension = m_manager.FindByFileName(entry.fileName))
        return extension->GetDescriptiveName();
    return WithoutExtension(entry.fileName);
}

CString CIXDLLOnOffList::GetEnabledSummary() const
{
    CStringArray names;
    bool anyOff = false;
    for (const _IXDLLOnOffEntry& entry : m_entries) {
        if (entry.state == 0)
            anyOff = true;
        else
            names.Add(SummaryName(entry));
    }
    // An empty list also reads "<All>", as nothing is off. With A on and B off the result is A's
    // name; with both off it is "<None>".
    if (!anyOff)
        return "<All>";
    const CString text = Join(names);
    return text.IsEmpty() ? CString("<None>") : text;
}

CString CIXDLLOnOffList::GetDisabledSummary() const
{
    // A switched-off plug-in is named by its file and not loaded to be named:
    // it is often off because it cannot be loaded, and loading it would warn
    // again each time the summary is shown.
    CStringArray names;
    for (const _IXDLLOnOffEntry& entry : m_entries)
        if (entry.state == 0)
            names.Add(WithoutExtension(entry.fileName));
    // The test for an empty list is needed: 0 names of 0 entries would otherwise read "<All>"
    // instead of "<None>".
    if (!m_entries.empty() && names.GetSize() == static_cast<INT_PTR>(m_entries.size()))
        return "<All>";
    const CString text = Join(names);
    return text.IsEmpty() ? CString("<None>") : text;
}

void CCaptureSwitchesOverOnOffList::SetAll(BOOL on)
{
    if (on)
        m_list.EnableAll();
    else
        m_list.DisableAll();
}

// Changes listed names only. An unknown name gives FALSE and, unlike with SetState, adds no entry.
BOOL CCaptureSwitchesOverOnOffList::Set(const char* name, BOOL on)
{
    for (int i = 0; i < m_list.GetCount(); ++i) {
        if (CString(m_list.GetEntry(i).fileName).CompareNoCase(name ? name : "") == 0) {
            m_list.SetEntryState(i, on ? 1 : 0);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CCaptureSwitchesOverOnOffList::Save() { return m_list.Save(); }

BOOL CCaptureSwitchesOverOnOffList::Load(const char* path) { return m_list.Read(path); }

}  // namespace qm::capture
