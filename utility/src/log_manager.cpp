/*
 * Chooses the path of a log file from a folder, name parts and an extension, opens it on a
 * COSPLogging and deletes surplus older logs. The setters only store options, so they must be
 * called before Start. Start builds the path, closes the old log, opens the new one, notes it in
 * m_openedPath and then calls Purge, which needs that note to keep the new file out of the
 * deletions.
 */
#include "utility/log_manager.h"

#include <time.h>

#include "platform/known_folders.h"
#include "utility/file_names.h"
#include "utility/folders.h"
#include "utility/folders_names.h"
#include "utility/folders_scan.h"
#include "utility/logging.h"
#include "utility/paths.h"
#include "utility/paths_status.h"

namespace {

void AddPart(CString& name, const char* part)
{
    // Skipping empty parts avoids stray separators: "APP", "" and "run" give "APP_run".
    if (!part || !*part)
        return;
    if (!name.IsEmpty())
        name += '_';
    name += part;
}

CString JoinFilePath(const CString& folder, const CString& name, const CString& extension)
{
    CString path = folder + "/" + name;
    if (!extension.IsEmpty())
        path += "." + extension;
    return path;
}

// The first free name of name, name_1, name_2, ... in the folder.
CString MakeUniqueLogPath(const CString& folder, const CString& name, const CString& extension)
{
    CString path = JoinFilePath(folder, name, extension);
    // If run.LOG and run_1.LOG both exist, the loop stops at run_2.LOG.
    for (unsigned long suffix = 1; OSPFileExists(path); ++suffix) {
        CString numbered;
        numbered.Format("%s_%lu", name.GetString(), suffix);
        path = JoinFilePath(folder, numbered, extension);
    }
    return path;
}

}  // namespace

CString COSPLogManager::GetFolder()
{
    CString folder = m_folder;
    if (folder.IsEmpty())
        folder = CString(qm::platform::ProgramFolder(qm::platform::kLogsFolderName));
    // The folder is created on demand, so even a query through GetFolderSize can bring it into
    // being.
    if (!OSPFolderExists(folder))
        OSPCreateFolderPath(folder);
    return folder;
}

CString COSPLogManager::JoinNameParts(const char* name, const char* date, const char* time)
{
    CString joined;
    if (m_addComputerName)
        AddPart(joined, OSPGetComputerName(TRUE));
    AddPart(joined, m_namePrefix);
    AddPart(joined, name);
    AddPart(joined, date);
    AddPart(joined, time);
    // With all parts empty or switched off, the file still gets a base name.
    if (joined.IsEmpty())
        joined = "LOG";
    return OSPMakeSafeFileName(joined, FALSE, FALSE);
}

CString COSPLogManager::BuildFilePath(const char* name)
{
    const CString folder = GetFolder();
    const time_t now = ::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // A part that is switched off stays an empty string, which JoinNameParts leaves out.
    char date[16] = {};
    char clock[16] = {};
    if (m_addDate)
        strftime(date, sizeof(date), "%Y%m%d", &local);
    if (m_addTime)
        strftime(clock, sizeof(clock), "%H%M%S", &local);
    const CString fileName = JoinNameParts(name, date, clock);
    // Numbering applies only when purging is on; otherwise the plain path is returned even if that
    // file already exists.
    if (m_purge)
        return MakeUniqueLogPath(folder, fileName, m_extension);
    return JoinFilePath(folder, fileName, m_extension);
}

CString COSPLogManager::BuildPurgePattern(const char* name)
{
    // Date and time are left out so that the star can stand for them and for a number suffix:
    // prefix "APP" and name "run" give "APP_run*.LOG", which finds files from earlier starts.
    return JoinNameParts(name, nullptr, nullptr) + "*." + m_extension;
}

void COSPLogManager::Purge(const char* name)
{
    // A negative count would delete even the file just opened: it keeps all, as 0 does.
    if (!m_purge || m_keptCount <= 0)
        return;
    CStringArray files;
    OSPFindFiles(GetFolder(), BuildPurgePattern(name), files, FALSE, TRUE);
    OSPSortFilesByTime(files, TRUE, FALSE);
    // Creation times count whole seconds, so the file just opened may tie
    // with older ones: it goes first, as the newest.
    const CString opened = m_openedPath.IsEmpty() ? CString() : OSPGetFileName(m_openedPath);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        if (!opened.IsEmpty() && OSPGetFileName(files[i]) == opened) {
            const CString current = files[i];
            files.RemoveAt(i);
            files.InsertAt(0, current);
            break;
        }
    }
    // The count includes the file just opened: with m_keptCount 3 and five files, those at indexes
    // 3 and 4 are deleted.
    for (INT_PTR i = m_keptCount; i < files.GetSize(); ++i)
        OSPDeleteFile(files[i]);
}

void COSPLogManager::SetEnabled(BOOL enabled)
{
    m_enabled = enabled != FALSE;
}

void COSPLogManager::SetFolder(const char* folder)
{
    m_folder = folder;
}

void COSPLogManager::SetExtension(const char* extension)
{
    m_extension = extension;
}

void COSPLogManager::SetFolderAndExtension(const char* folder, const char* extension)
{
    SetFolder(folder);
    SetExtension(extension);
}

void COSPLogManager::SetNamePrefix(const char* prefix)
{
    m_namePrefix = prefix;
}

void COSPLogManager::SetAddComputerName(BOOL add)
{
    m_addComputerName = add != FALSE;
}

void COSPLogManager::SetAddDateTime(BOOL addDate, BOOL addTime)
{
    m_addDate = addDate != FALSE;
    m_addTime = addTime != FALSE;
}

void COSPLogManager::SetPurge(BOOL purge, int keptCount)
{
    m_purge = purge != FALSE;
    m_keptCount = keptCount;
}

uint64_t COSPLogManager::GetFolderSize(BOOL onlyThisKind)
{
    const CString folder = GetFolder();
    if (!onlyThisKind)
        return OSPGetFolderSize(folder, 1024);
    // Adds up only the files with the current extension, subfolders included.
    CStringArray files;
    CString pattern;
    pattern.Format("*.%s", m_extension.GetString());
    OSPFindFilesRecursive(folder, pattern, files, FALSE, TRUE);
    uint64_t total = 0;
    for (const CString& file : files)
        total += OSPGetFileSize(file);
    return total;
}

void COSPLogManager::Start(COSPLogging* log, const char* name)
{
    const CString path = BuildFilePath(name);
    if (!log)
        return;
    // Closing comes before the enabled check, so a start with logging disabled still ends a log in
    // progress.
    log->Close();
    if (!m_enabled)
        return;
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    log->OpenFile(folder, fileName);
    m_openedPath = path;
    Purge(name);
}

void COSPLogManager::Start(COSPLogging* log)
{
    Start(log, "");
}
