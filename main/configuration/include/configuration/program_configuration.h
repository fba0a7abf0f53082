// CProgramConfiguration: the main program's one configuration store. It
// knows the program's folders, names this workstation's files after the
// configuration name, reads and writes the per-computer and the shared
// configuration files, notices when another workstation changed them, keeps
// the per-computer file locked from its first save, and applies a changed
// configuration to the layers above through the apply hooks.
//
// Folders: the root is the data root; "Bin", "Configs", "Logs" and
// "Databases" lie under it.
//
// Threads: only the user-interface thread changes the store. A reload reads
// into a copy and assigns it under the writer lock; a worker thread copies
// the values it needs under the reader lock (Read, or ReaderLock), never
// holding references into the store across a reload.
#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "configuration/configuration_fields.h"
#include "platform/afx.h"
#include "utility/file_locking.h"


// A file's path with its last-write time, size and attributes as last seen.
struct CConfigurationFileStatus {
    CString path;
    int64_t modified = 0;
    DWORD size = 0;
    BYTE attributes = 0;

    void Set(const char* filePath);
    void Refresh() { Set(path); }
    // Any of the three values differs now.
    bool HasChanged() const;
};

class CProgramConfiguration : public CProgramConfigurationFields {
public:
    // lockingFile: only the program's own store holds the per-computer file
    // locked; short-lived instances read and write without a lock.
    explicit CProgramConfiguration(bool lockingFile = false);
    ~CProgramConfiguration();
    CProgramConfiguration(const CProgramConfiguration&) = delete;
    CProgramConfiguration& operator=(const CProgramConfiguration&) = delete;

    void PreInitialize(BOOL force);
    BOOL IsPreInitialized() const { return m_preInitialized; }

    // The upper-cased, file-safe computer name; raw receives it as given.
    CString GetConfigurationName(CString* raw = nullptr) const;

    CString GetRootFolder() const;
    CString GetBinFolder() const;
    // Created when missing; the root when it cannot be.
    CString GetLogsFolder() const;
    // Created when missing.
    CString GetConfigsFolder() const;
    CString GetDicomLogFileName() const;
    // Warns when the file is missing; the path either way.
    CString GetTeethDefinitionFilePath() const;
    // In the supplemental folder; an older list's file is copied to the new
    // name first when only it exists.
    CString GetDicomServersFilePath() const;
    CString GetDicomPrintServersFilePath() const;
    // Moves or deletes a file left under the raw configuration name.
    CString GetConfigurationFilePath() const;
    CString GetSharedConfigurationFilePath() const;
    // "<Configs>/<NAME>_IXDLLOnOff.CFG".
    CString GetCaptureSwitchFilePath() const;
    // The per-computer path with "Labels" appended.
    CString GetLabelDefaultsFilePath() const;

    // Until this instance has read its per-computer file, a temporary
    // instance is loaded to answer.
    CString GetDatabaseFolder(BOOL expand) const;
    CString GetSupplementalFolder(BOOL expand) const;
    BOOL IsSupplementalFolder(const char* path) const;

    BOOL Load();
    BOOL ReadComputerConfiguration(const char* path, BOOL forUse);
    BOOL WriteComputerConfiguration();
    BOOL ReloadComputerConfiguration();
    BOOL ReadSharedConfiguration();
    BOOL WriteSharedConfiguration();
    // The per-computer file, then, only when that succeeded, the shared one.
    BOOL Save();

    BOOL LockComputerFile();
    void UnlockComputerFile();
    BOOL IsComputerFileLocked() const { return m_computerLock.IsLocked(); }

    BOOL ReloadComputerIfChanged();
    BOOL ReloadSharedIfChanged(BOOL force);
    BOOL ReloadIfChanged();
    BOOL ValidateDatabaseFolders();
    BOOL ApplyChanges(const char* previousDatabaseFolder, const char* previousSupplementalFolder);

    void SetAutoStoreSuppressed(BOOL suppressed) { m_autoStoreSuppressed = suppressed; }
    BOOL IsAutoStoreEnabled() const;
    BOOL UseProxyForServer(const char* serverName) const;

    BOOL IsComputerFileLoaded() const { return m_computerFileLoaded; }
    BOOL IsSharedFileLoaded() const { return m_sharedFileLoaded; }
    const CConfigurationFileStatus& GetComputerFileStatus() const { return m_computerStatus; }
    const CConfigurationFileStatus& GetSharedFileStatus() const { return m_sharedStatus; }

    // Changes members from the user-interface thread where workers may read:
    // the writer runs under the writer lock.
    template <class Writer>
    void Change(Writer writer)
    {
        std::unique_lock lock(m_mutex);
        writer(static_cast<CProgramConfigurationFields&>(*this));
    }

    // Workers: hold the reader lock while copying values out.
    std::shared_lock<std::shared_mutex> ReaderLock() const { return std::shared_lock(m_mutex); }
    template <class Reader>
    auto Read(Reader reader) const
    {
        std::shared_lock lock(m_mutex);
        return reader(static_cast<const CProgramConfigurationFields&>(*this));
    }

    // Not stored.
    const BOOL m_stampImages = TRUE;
    const int32_t m_undoDepth = 0;
    const int32_t m_sqlOption = 0;

private:
    // Puts a record read elsewhere in place of the members, under the writer lock.
    void Assign(const CProgramConfigurationFields& fields);
    BOOL WriteComputerFile(const char* path);
    BOOL WriteSharedFile(const char* path);

    const bool m_lockingFile;
    BOOL m_preInitialized = FALSE;
    BOOL m_computerFileLoaded = FALSE;
    BOOL m_sharedFileLoaded = FALSE;
    BOOL m_autoStoreSuppressed = FALSE;
    CConfigurationFileStatus m_computerStatus;
    CConfigurationFileStatus m_sharedStatus;
    COSPFileLocker m_computerLock;
    mutable std::shared_mutex m_mutex;
};

// The program's store.
extern CProgramConfiguration theConfiguration;

// Reads the per-computer file into a temporary store and pre-loads its
// language file when one is named.
void PreloadLanguage();
