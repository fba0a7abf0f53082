/*
 * Loads, saves and applies the program's settings, which live in two files: one for each computer,
 * named after it, and one shared by the workstations that use the same Configs folder. Load notes
 * the status of both files, reads the computer's file, then the shared one, and fills in first-use
 * values. The IfChanged methods compare that status to pick up later changes, and ApplyChanges
 * passes the new values on to servers, databases, log and ID masker, largely through optional
 * hooks. Code that changes fields works on a copy and puts it back with Assign, which takes the
 * mutex.
 */
#include "configuration/program_configuration.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "configuration/apply_hooks.h"
#include "configuration/configuration_name.h"
#include "configuration/data_sources.h"
#include "configuration/interface_look.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "utility/folders.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

// The program's own instance. ApplyChanges compares addresses with it, so temporary objects never
// publish their interface look.
CProgramConfiguration theConfiguration(true);

namespace {

CString Join(const CString& folder, const char* name)
{
    CString path = folder;
    path += "/";
    path += name;
    return path;
}

// "<folder>/<NAME>_<file name>", the form of every per-workstation file.
CString JoinNamed(const CString& folder, const CString& name, const char* fileName)
{
    CString path;
    path.Format("%s/%s_%s", folder.GetString(), name.GetString(), fileName);
    return path;
}

// The operator is warned here, so a caller only has to choose what to do next: GetLogsFolder falls
// back to the root folder, GetConfigsFolder returns its path regardless.
BOOL EnsureFolder(const CString& folder)
{
    if (OSPFolderExists(folder) || OSPCreateFolderPath(folder))
        return TRUE;
    OSPMessageBoxWarning("Read/Write Permission Error",
                         "Unable to create the directory '%s'.  Please check the read/write permissions for this "
                         "drive and then retry the operation.",
                         folder.GetString());
    return FALSE;
}

// Copies an older list's file to the current name, never over an existing one.
CString MigratedListPath(const CString& folder, const char* currentName, const char* olderName)
{
    const CString current = Join(folder, currentName);
    const CString older = Join(folder, olderName);
    // The older file stays where it is, and once the current one exists the older is no longer
    // looked at. TRUE makes CopyFile fail rather than overwrite a file that another workstation
    // created since the test.
    if (!OSPFileExists(current) && OSPFileExists(older))
        CopyFile(older, current, TRUE);
    return current;
}

}  // namespace

LOGFONT DefaultPrintFont()
{
    LOGFONT font = {};
    font.lfWidth = 110;
    font.lfWeight = 400;
    font.lfQuality = 5;
    // One byte less than the array is copied, so the zero from the initializer always ends the
    // name.
    std::strncpy(font.lfFaceName, "MS Shell Dlg", sizeof(font.lfFaceName) - 1);
    return font;
}

// The file's time to the nanosecond: two saves within one second must still
// count as a change (the seconds of OSPGetFileTimes would hide the second one).
void CConfigurationFileStatus::Set(const char* filePath)
{
    path = filePath ? filePath : "";
    struct stat info {};
    // A missing file gets zeros throughout, so its later appearance counts as a change, and so
    // does the loss of a file that was there.
    if (path.IsEmpty() || stat(path, &info) != 0) {
        modified = 0;
        size = 0;
        attributes = 0;
        return;
    }
    // The cast comes first so that the product is formed in 64 bits: 2 s and 5 ns give 2000000005.
    modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    size = OSPGetFileSize(path);
    attributes = OSPGetFileAttributes(path);
}

bool CConfigurationFileStatus::HasChanged() const
{
    // The comparison leaves the stored status alone, so the answer stays true until Set runs again
    // on this object.
    CConfigurationFileStatus now;
    now.Set(path);
    return now.modified != modified || now.size != size || now.attributes != attributes;
}

CProgramConfiguration::CProgramConfiguration(bool lockingFile) : m_lockingFile(lockingFile) {}

// A lock on the computer's file must not outlast the object that took it.
CProgramConfiguration::~CProgramConfiguration() { UnlockComputerFile(); }

void CProgramConfiguration::PreInitialize(BOOL force)
{
    if (force || !m_preInitialized)
        m_preInitialized = TRUE;
}

CString CProgramConfiguration::GetConfigurationName(CString* raw) const
{
    // The raw name goes out as well because GetConfigurationFilePath needs it to find files saved
    // before names were made file-safe.
    const CString base = OSPGetComputerName(FALSE);
    if (raw)
        *raw = base;
    return MakeConfigurationName(base);
}

CString CProgramConfiguration::GetRootFolder() const { return CString(qm::platform::DataRoot().c_str()); }

CString CProgramConfiguration::GetBinFolder() const { return Join(GetRootFolder(), qm::platform::kBinFolderName); }

CString CProgramConfiguration::GetLogsFolder() const
{
    const CString folder = Join(GetRootFolder(), qm::platform::kLogsFolderName);
    return EnsureFolder(folder) ? folder : GetRootFolder();
}

CString CProgramConfiguration::GetConfigsFolder() const
{
    const CString folder = Join(GetRootFolder(), qm::platform::kConfigsFolderName);
    EnsureFolder(folder);
    return folder;
}

CString CProgramConfiguration::GetDicomLogFileName() const
{
    CString name;
    name.Format("%s_DICOM.LOG", GetConfigurationName().GetString());
    return name;
}

CString CProgramConfiguration::GetTeethDefinitionFilePath() const
{
    const CString path = Join(GetBinFolder(), "OSP_TeethDefinition.TDF");
    // A missing file only causes the warning; the path is returned all the same, so callers must
    // cope with a file that is not there.
    if (!OSPFileExists(path))
        OSPMessageBoxWarning("File Missing!",
                             "The 'Bin\\OSP_TeethDefinition.TDF' file is missing.  Please ensure this file exists in "
                             "the Bin directory and then retry the operation.  Functionality in this application may "
                             "be limited until the missing file is replaced.");
    return path;
}

CString CProgramConfiguration::GetDicomServersFilePath() const
{
    // The server lists lie with the supplemental database, not in the Configs folder, so moving
    // that folder changes which lists are used. ApplyChanges reloads them for that reason.
    return MigratedListPath(GetSupplementalFolder(TRUE), "DICOMServersV16.DAT", "DICOMServers.DAT");
}

CString CProgramConfiguration::GetDicomPrintServersFilePath() const
{
    return MigratedListPath(GetSupplementalFolder(TRUE), "DICOMPrintServersV16.DAT", "DICOMPrintServers.DAT");
}

CString CProgramConfiguration::GetConfigurationFilePath() const
{
    CString raw;
    const CString name = GetConfigurationName(&raw);
    const CString folder = GetConfigsFolder();
    const CString path = JoinNamed(folder, name, "Configuration.CFG");
    // A file left under the name as the computer gives it (an older release
    // did not make it file-safe). Any difference counts, letter case too: a
    // computer named pc1 must find its pc1_ file as PC1_.
    const CString rawPath = JoinNamed(folder, raw, "Configuration.CFG");
    // If both files exist, the one under the current name wins and the raw one is deleted;
    // otherwise the raw one is renamed and keeps its settings. This runs whenever the path is
    // asked for, so it must stay harmless when repeated.
    if (rawPath != path && OSPFileExists(rawPath)) {
        if (OSPFileExists(path))
            OSPDeleteFile(rawPath);
        else
            MoveFile(rawPath, path);
    }
    return path;
}

CString CProgramConfiguration::GetSharedConfigurationFilePath() const
{
    return Join(GetConfigsFolder(), "Configuration.PUBCFG");
}

CString CProgramConfiguration::GetCaptureSwitchFilePath() const
{
    return JoinNamed(GetConfigsFolder(), GetConfigurationName(), "IXDLLOnOff.CFG");
}

CString CProgramConfiguration::GetLabelDefaultsFilePath() const
{
    CString path = GetConfigurationFilePath();
    // The word follows the whole file name, extension included: PC1_Configuration.CFG becomes
    // PC1_Configuration.CFGLabels.
    path += "Labels";
    return path;
}

CString CProgramConfiguration::GetDatabaseFolder(BOOL expand) const
{
    CString folder;
    // Until the computer's file is loaded the member does not hold the stored folder, so a
    // temporary object loads both files to find it. Nothing that Load runs before this flag is set
    // may call this method, or each temporary object would create another without end.
    if (m_computerFileLoaded) {
        folder = m_imageDatabaseFolder;
    } else {
        CProgramConfiguration loaded;
        loaded.Load();
        folder = loaded.m_imageDatabaseFolder;
    }
    return expand ? OSPExpandPathVariables(folder) : folder;
}

CString CProgramConfiguration::GetSupplementalFolder(BOOL expand) const
{
    CString folder;
    if (m_computerFileLoaded) {
        folder = m_supplementalDatabaseFolder;
    } else {
        CProgramConfiguration loaded;
        loaded.Load();
        folder = loaded.m_supplementalDatabaseFolder;
    }
    // An empty supplemental folder means that its files lie in the main database folder.
    if (folder.IsEmpty())
        return GetDatabaseFolder(expand);
    return expand ? OSPExpandPathVariables(folder) : folder;
}

BOOL CProgramConfiguration::IsSupplementalFolder(const char* path) const
{
    // The folder is compared after its path variables are expanded, so the caller must pass an
    // expanded path too. Only letter case is ignored; a trailing slash makes the paths differ.
    return path && GetSupplementalFolder(TRUE).CompareNoCase(path) == 0;
}

void CProgramConfiguration::Assign(const CProgramConfigurationFields& fields)
{
    // The whole block of fields is replaced, so whatever changed in it after the caller took its
    // copy is lost.
    std::unique_lock lock(m_mutex);
    static_cast<CProgramConfigurationFields&>(*this) = fields;
}

BOOL CProgramConfiguration::Load()
{
    PreInitialize(FALSE);
    // The status is noted before reading because a shared file that cannot be opened returns early
    // without noting it. The value set here then stands, and that file is tried again only when it
    // changes or a reload is forced.
    m_sharedStatus.Set(GetSharedConfigurationFilePath());
    m_computerStatus.Set(GetConfigurationFilePath());
    ReloadComputerConfiguration();
    ReadSharedConfiguration();

    // The copy is taken after both reads, as the steps below combine values from the two files.
    CProgramConfigurationFields fields = *this;
    // First use on this computer: the shared defaults decide the modality choices.
    if (fields.m_worklistModalityChoice == -1) {
        fields.m_worklistModalityChoice = fields.m_defaultWorklistModalityChoice;
        fields.m_worklistModalityOption = fields.m_defaultWorklistModalityOption;
        fields.m_queryModalityChoice = fields.m_defaultQueryModalityChoice;
        fields.m_worklistModalities.Copy(fields.m_defaultWorklistModalities);
        fields.m_queryModalities.Copy(fields.m_defaultQueryModalities);
    }
    // The signature moved from the per-computer file to the shared list.
    if (fields.m_printSignatures.IsEmpty() && !fields.m_legacySignatureText.IsEmpty())
        fields.m_printSignatures.Add(fields.m_legacySignatureText);
    // Cleared whether or not it was added, so that the signature list is the one place left to
    // look.
    fields.m_legacySignatureText.Empty();
    Assign(fields);
    return TRUE;
}

BOOL CProgramConfiguration::ReloadComputerConfiguration()
{
    return ReadComputerConfiguration(GetConfigurationFilePath(), TRUE);
}

BOOL CProgramConfiguration::Save()
{
    // The shared file is written only after the computer's file succeeded. A failure there leaves
    // the computer's file already saved.
    return WriteComputerConfiguration() && WriteSharedConfiguration();
}

BOOL CProgramConfiguration::LockComputerFile()
{
    // The object holds one lock at a time. The old one is released first, so after a failed call
    // no lock is held at all.
    UnlockComputerFile();
    return m_computerLock.Lock(GetConfigurationFilePath(), FALSE);
}

void CProgramConfiguration::UnlockComputerFile() { m_computerLock.Unlock(); }

BOOL CProgramConfiguration::ReloadComputerIfChanged()
{
    // FALSE can mean either that nothing changed or that the read failed; the caller cannot tell
    // which.
    if (!m_computerStatus.HasChanged())
        return FALSE;
    return ReloadComputerConfiguration();
}

BOOL CProgramConfiguration::ReloadSharedIfChanged(BOOL force)
{
    if (!force && !m_sharedStatus.HasChanged())
        return FALSE;
    return ReadSharedConfiguration();
}

BOOL CProgramConfiguration::ReloadIfChanged()
{
    // The folders are copied before the reloads overwrite them, because ApplyChanges needs the old
    // values to see whether the databases moved.
    const CString databaseFolder = m_imageDatabaseFolder;
    const CString supplementalFolder = m_supplementalDatabaseFolder;
    // Two separate calls, not one joined by ||, which would skip the shared file whenever the
    // computer's file had changed.
    const BOOL computer = ReloadComputerIfChanged();
    const BOOL shared = ReloadSharedIfChanged(FALSE);
    if (!computer && !shared)
        return FALSE;
    return ApplyChanges(databaseFolder, supplementalFolder);
}

BOOL CProgramConfiguration::ValidateDatabaseFolders()
{
    if (m_imageDatabaseFolder.IsEmpty()) {
        CProgramConfigurationFields fields = *this;
        fields.m_imageDatabaseFolder = Join(GetRootFolder(), qm::platform::kDatabasesFolderName);
        Assign(fields);
    }
    auto usable = [](const CString& folder) { return OSPFolderExists(folder) || OSPCreateFolderPath(folder); };
    auto report = [](const CString& folder) {
        OSPMessageBoxWarning("Invalid Database Directory or Read/Write Permission Error",
                             "The directory '%s' could not be accessed or created.  On the next dialog, please check "
                             "the read/write permissions for this drive and make sure that it is a valid database "
                             "path.",
                             folder.GetString());
    };
    // Each pass reads the members afresh, since the setup dialog may have changed them. The loop
    // ends with TRUE once the folders can be used, or with FALSE when there is no dialog hook or
    // it is declined.
    for (;;) {
        bool failed = false;
        const CString databaseFolder = OSPExpandPathVariables(m_imageDatabaseFolder);
        if (!usable(databaseFolder)) {
            report(m_imageDatabaseFolder);
            failed = true;
        }
        const CString supplemental = OSPExpandPathVariables(m_supplementalDatabaseFolder);
        // Tested only when the main folder passed, so one pass shows at most one warning. An empty
        // supplemental folder is allowed and skipped.
        if (!failed && !supplemental.IsEmpty() && !usable(supplemental)) {
            report(m_supplementalDatabaseFolder);
            failed = true;
        }
        if (!failed) {
            // Both staging trees are deleted with their contents as soon as the folders pass, so
            // this must not run while something still works in them.
            OSPDeleteFolderTree(Join(databaseFolder, "ToStoreStagingDir"), TRUE);
            OSPDeleteFolderTree(Join(databaseFolder, "FailedStoreStagingDir"), TRUE);
            return TRUE;
        }
        const auto& confirm = GetConfigurationApplyHooks().confirmDatabaseSetup;
        if (!confirm || !confirm())
            return FALSE;
    }
}

BOOL CProgramConfiguration::ApplyChanges(const char* previousDatabaseFolder, const char* previousSupplementalFolder)
{
    const CConfigurationApplyHooks& hooks = GetConfigurationApplyHooks();
    if (hooks.unmountAdditionalDatabases)
        hooks.unmountAdditionalDatabases();
    // The paths are compared as stored, without expanding variables or minding letter case. A null
    // previous folder counts as empty, so passing null for both forces the move steps whenever a
    // folder is set.
    const bool moved = m_imageDatabaseFolder.CompareNoCase(previousDatabaseFolder ? previousDatabaseFolder : "") != 0 ||
                       m_supplementalDatabaseFolder.CompareNoCase(
                           previousSupplementalFolder ? previousSupplementalFolder : "") != 0;
    if (moved) {
        // Comes first because it can fill in or change the folders, and the list paths and
        // databases below are derived from them.
        ValidateDatabaseFolders();
        if (hooks.reloadServerLists)
            hooks.reloadServerLists(GetDicomServersFilePath(), GetDicomPrintServersFilePath());
        if (hooks.reopenDatabases)
            hooks.reopenDatabases();
    }
    if (hooks.clearStorageServers)
        hooks.clearStorageServers();
    theDataSources.Clear();
    if (hooks.clearWorklistServers)
        hooks.clearWorklistServers();
    COSPIDMasker& masker = OSPGetIDMasker();
    // Only the value 1 turns masking on, the same test that reading the shared file uses.
    masker.SetEnabled(m_maskIds == 1);
    masker.SetMaskChar(static_cast<char>(m_maskCharacter));
    masker.SetVisibleDigits(m_maskVisibleDigits);
    if (hooks.setDicomLog)
        hooks.setDicomLog(m_logDicomCommunications != 0, GetLogsFolder(), GetDicomLogFileName());
    if (hooks.reloadTeethDefinitions)
        hooks.reloadTeethDefinitions(GetTeethDefinitionFilePath());
    if (this == &theConfiguration)
        PublishInterfaceLook(*this);
    return TRUE;
}

BOOL CProgramConfiguration::IsAutoStoreEnabled() const
{
    // The suppression overrides the stored option without altering it.
    return !m_autoStoreSuppressed && m_autoAddToStore != 0;
}

BOOL CProgramConfiguration::UseProxyForServer(const char* serverName) const
{
    if (!m_enableProxyRetrieval)
        return FALSE;
    // Without a restriction the proxy serves every server, even a null name. With one, the name
    // must match an entry exactly, letter case included, so an empty list lets none through.
    if (!m_restrictProxyServers)
        return TRUE;
    for (INT_PTR i = 0; i < m_proxyServers.GetSize(); ++i)
        if (serverName && m_proxyServers[i] == serverName)
            return TRUE;
    return FALSE;
}

void PreloadLanguage()
{
    // A temporary object is read so that theConfiguration stays untouched this early. If the file
    // names no language, the translator keeps what it has.
    CProgramConfiguration preview;
    preview.ReadComputerConfiguration(preview.GetConfigurationFilePath(), FALSE);
    if (!preview.m_languageFile.IsEmpty())
        OSPGetTranslator().LoadLanguageFile(preview.m_languageFile);
}
