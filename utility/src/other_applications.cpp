#include "utility/other_applications.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include "platform/crt_file.h"
#include "utility/application_variables.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/registry_values.h"
#include "utility/replacing_file.h"
#include "utility/program_start.h"
#include "utility/translator.h"

namespace {

constexpr int kFileBufferSize = 51200;
constexpr int kWindowPatternLength = 127;

std::atomic<OSPRunningWindowFinder> g_windowFinder{nullptr};

BOOL ReadText(COSPBufferedFile& file, CString& text) { return file.Read(text); }

void SetError(const char* text) { OSPLastError = OSPTranslate(text); }

bool FolderOfFileExists(const char* path)
{
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::absolute(path, error).parent_path();
    return !error && std::filesystem::is_directory(parent, error);
}

}  // namespace

void OSPSetRunningWindowFinder(OSPRunningWindowFinder finder) { g_windowFinder.store(finder); }

BOOL COSPOtherApplicationEntry::Read(COSPBufferedFile& file)
{
    DWORD version = 0;
    if (!file.Read(version))
        return FALSE;
    COSPOtherApplicationEntry read;
    if (version == kOSPOtherApplicationVersion) {
        if (!ReadText(file, read.m_name) || !file.Read(read.m_enabled) || !file.Read(read.m_waitForExit) ||
            !file.Read(read.m_location) || !ReadText(file, read.m_program) ||
            !ReadText(file, read.m_workingFolder) || !ReadText(file, read.m_registryKey) ||
            !ReadText(file, read.m_arguments) || !file.Read(read.m_onlyIfNotRunning) ||
            !ReadText(file, read.m_windowTitle) || !ReadText(file, read.m_windowClass))
            return FALSE;
    } else if (version == kOSPOtherApplicationOldVersion) {
        if (!ReadText(file, read.m_name) || !ReadText(file, read.m_program) ||
            !ReadText(file, read.m_workingFolder) || !ReadText(file, read.m_arguments) ||
            !file.Read(read.m_onlyIfNotRunning) || !ReadText(file, read.m_windowTitle) ||
            !ReadText(file, read.m_windowClass))
            return FALSE;
    } else {
        return FALSE;
    }
    *this = read;
    return TRUE;
}

BOOL COSPOtherApplicationEntry::Write(COSPBufferedFile& file) const
{
    return file.Write(static_cast<unsigned int>(kOSPOtherApplicationVersion)) && file.Write(m_name.GetString()) &&
           file.Write(static_cast<int>(m_enabled)) && file.Write(static_cast<int>(m_waitForExit)) &&
           file.Write(m_location) && file.Write(m_program.GetString()) && file.Write(m_workingFolder.GetString()) &&
           file.Write(m_registryKey.GetString()) && file.Write(m_arguments.GetString()) &&
           file.Write(static_cast<int>(m_onlyIfNotRunning)) && file.Write(m_windowTitle.GetString()) &&
           file.Write(m_windowClass.GetString());
}

CString COSPOtherApplicationEntry::GetExecutablePath() const
{
    switch (m_location) {
    case OSPLocationProgramPath:
        return m_program;
    case OSPLocationRegistryKey:
    case OSPLocationRegistryKeyAndProgram: {
        CString value;
        if (!OSPReadRegistryTextByPath(m_registryKey, value))
            return CString();
        if (m_location == OSPLocationRegistryKey)
            return value;
        if (!OSPEndsWithBackslash(value))
            value += "/";
        value += m_program;
        return value;
    }
    default:
        return CString();
    }
}

BOOL COSPOtherApplicationEntry::FindRunningWindow() const
{
    CString title = m_windowTitle.Left(kWindowPatternLength);
    CString windowClass = m_windowClass.Left(kWindowPatternLength);
    OSPRunningWindowFinder finder = g_windowFinder.load();
    if (finder == nullptr || (title.IsEmpty() && windowClass.IsEmpty()))
        return FALSE;
    return finder(title, windowClass);
}

BOOL COSPOtherApplicationEntry::ExpandArgumentVector(uintptr_t userValue, BOOL preview,
                                                     std::vector<CString>& arguments) const
{
    return OSPExpandArgumentVector(m_arguments, userValue, preview, arguments);
}

BOOL COSPOtherApplicationEntry::ExpandArguments(uintptr_t userValue, BOOL preview, CString& expanded) const
{
    std::vector<CString> arguments;
    BOOL ok = ExpandArgumentVector(userValue, preview, arguments);
    expanded.Empty();
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            expanded += " ";
        expanded += arguments[i];
    }
    return ok;
}

BOOL COSPOtherApplicationEntry::Launch(uintptr_t userValue) const
{
    if (FindRunningWindow() && m_onlyIfNotRunning)
        return TRUE;
    const CString path = GetExecutablePath();
    if (!OSPIsProgramFile(path)) {
        SetError("The specified executable name was not valid");
        return FALSE;
    }
    std::vector<CString> expanded;
    if (!ExpandArgumentVector(userValue, FALSE, expanded))
        return FALSE;
    std::vector<std::string> arguments;
    for (const CString& argument : expanded)
        arguments.push_back(argument.str());
    CString folder = m_workingFolder;
    folder.Trim();
    return OSPStartProgram(path, arguments, folder, m_waitForExit);
}

BOOL COSPOtherApplicationEntry::IsEqual(const COSPOtherApplicationEntry& other) const
{
    return m_name.Compare(other.m_name) == 0 && m_waitForExit == other.m_waitForExit &&
           m_location == other.m_location && m_program.Compare(other.m_program) == 0 &&
           m_workingFolder.Compare(other.m_workingFolder) == 0 && m_registryKey.Compare(other.m_registryKey) == 0 &&
           m_arguments.Compare(other.m_arguments) == 0 && m_onlyIfNotRunning == other.m_onlyIfNotRunning &&
           m_windowTitle.Compare(other.m_windowTitle) == 0 && m_windowClass.Compare(other.m_windowClass) == 0;
}

BOOL COSPOtherApplicationList::Load(const char* path)
{
    m_path.Empty();
    m_fileTime = 0;
    RemoveAll();
    COSPBufferedFile file(kFileBufferSize);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO)) {
        SetError("Unable to open file");
        return FALSE;
    }
    DWORD version = 0;
    if (!file.Read(version)) {
        SetError("Unable to read data from the file");
        return FALSE;
    }
    if (version > kOSPOtherApplicationVersion) {
        SetError("Unsupported version detected");
        return FALSE;
    }
    DWORD count = 0;
    if (!file.Read(count))
        return FALSE;
    for (DWORD i = 0; i < count; ++i) {
        COSPOtherApplicationEntry entry;
        if (!entry.Read(file)) {
            SetError("Unable to read data from the file");
            return FALSE;
        }
        AddOrReplace(entry);
    }
    file.Close();
    m_path = path;
    m_fileTime = OSPGetFileModifiedTime(path);
    return TRUE;
}

BOOL COSPOtherApplicationList::Save(const char* path)
{
    // The list replaces the file only once it is complete: a failed write
    // must not leave a cut list in the shared folder.
    COSPReplacingFile file;
    if (path == nullptr || !FolderOfFileExists(path) || !file.OpenReplace(path)) {
        SetError("Unable to open file");
        return FALSE;
    }
    bool written = file.Write(static_cast<unsigned int>(kOSPOtherApplicationVersion)) &&
                   file.Write(static_cast<unsigned int>(m_entries.size()));
    for (size_t i = 0; written && i < m_entries.size(); ++i)
        written = m_entries[i].Write(file);
    if (!written) {
        file.Discard();
        SetError("Unable to write data to the file");
        return FALSE;
    }
    if (!file.Commit()) {
        SetError("Unable to write data to the file");
        return FALSE;
    }
    m_path = path;
    m_fileTime = OSPGetFileModifiedTime(path);
    return TRUE;
}

BOOL COSPOtherApplicationList::AddOrReplace(const COSPOtherApplicationEntry& entry)
{
    int index = -1;
    if (Find(entry, index)) {
        m_entries[static_cast<size_t>(index)] = entry;
        return TRUE;
    }
    m_entries.push_back(entry);
    return FALSE;
}

BOOL COSPOtherApplicationList::Find(const COSPOtherApplicationEntry& entry, int& index) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_entries[static_cast<size_t>(i)].IsEqual(entry)) {
            index = i;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL COSPOtherApplicationList::FindByName(const char* name, int& index) const
{
    for (int i = 0; name != nullptr && i < GetCount(); ++i) {
        if (m_entries[static_cast<size_t>(i)].m_name.Compare(name) == 0) {
            index = i;
            return TRUE;
        }
    }
    return FALSE;
}

int COSPOtherApplicationList::FindByNameNoCase(const char* name) const
{
    for (int i = 0; name != nullptr && i < GetCount(); ++i) {
        if (m_entries[static_cast<size_t>(i)].m_name.CompareNoCase(name) == 0)
            return i;
    }
    return -1;
}

BOOL COSPOtherApplicationList::RemoveAt(int index)
{
    if (!InRange(index))
        return FALSE;
    m_entries.erase(m_entries.begin() + index);
    return TRUE;
}

void COSPOtherApplicationList::RemoveAll() { m_entries.clear(); }

void COSPOtherApplicationList::SortByName()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const COSPOtherApplicationEntry& a, const COSPOtherApplicationEntry& b) {
                         return a.m_name.Compare(b.m_name) < 0;
                     });
}

void COSPOtherApplicationList::SetEnabled(int index, BOOL enabled)
{
    if (InRange(index))
        m_entries[static_cast<size_t>(index)].m_enabled = enabled;
}

BOOL COSPOtherApplicationList::IsEnabled(int index) const
{
    return InRange(index) ? m_entries[static_cast<size_t>(index)].m_enabled : FALSE;
}

int COSPOtherApplicationList::CountEnabled() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const COSPOtherApplicationEntry& e) { return e.m_enabled != FALSE; }));
}

CString COSPOtherApplicationList::GetName(int index) const
{
    return InRange(index) ? m_entries[static_cast<size_t>(index)].m_name : OSPTranslate("Unknown Name");
}

CString COSPOtherApplicationList::GetLocationText(int index) const
{
    if (!InRange(index))
        return CString("<Unknown>");
    const COSPOtherApplicationEntry& entry = m_entries[static_cast<size_t>(index)];
    CString text;
    switch (entry.m_location) {
    case OSPLocationProgramPath:
        text.Format("EXE: %s", entry.m_program.GetString());
        break;
    case OSPLocationRegistryKey:
        text.Format("Registry Key: %s", entry.m_registryKey.GetString());
        break;
    case OSPLocationRegistryKeyAndProgram:
        text.Format("Registry Key And EXE: %s (%s)", entry.m_registryKey.GetString(), entry.m_program.GetString());
        break;
    default:
        break;
    }
    return text;
}

CString COSPOtherApplicationList::GetWhenText(int index) const
{
    if (!InRange(index))
        return CString();
    return OSPTranslate(m_entries[static_cast<size_t>(index)].m_onlyIfNotRunning ? "Only if not already running"
                                                                               : "Always");
}

BOOL COSPOtherApplicationList::ExecutableExists(int index) const
{
    return InRange(index) && OSPIsProgramFile(m_entries[static_cast<size_t>(index)].GetExecutablePath());
}

BOOL COSPOtherApplicationList::Launch(int index, uintptr_t userValue) const
{
    return InRange(index) ? m_entries[static_cast<size_t>(index)].Launch(userValue) : FALSE;
}

BOOL COSPOtherApplicationList::LaunchByName(const char* name, uintptr_t userValue) const
{
    int index = FindByNameNoCase(name);
    if (index < 0) {
        SetError("No application of the given name could be located");
        return FALSE;
    }
    return Launch(index, userValue);
}

void COSPOtherApplicationList::Assign(const COSPOtherApplicationList& other)
{
    m_entries = other.m_entries;
    m_path = other.m_path;
    m_fileTime = other.m_fileTime;
}

COSPOtherApplicationEntry* COSPOtherApplicationList::GetAt(int index)
{
    return InRange(index) ? &m_entries[static_cast<size_t>(index)] : nullptr;
}

const COSPOtherApplicationEntry* COSPOtherApplicationList::GetAt(int index) const
{
    return InRange(index) ? &m_entries[static_cast<size_t>(index)] : nullptr;
}
