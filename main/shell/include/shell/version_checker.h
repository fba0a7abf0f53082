// The start-up check of installed plug-in files and the shared library
// against the oldest versions this program can run with: too old files are
// listed, and the operator decides whether to start anyway.
#pragma once

#include <vector>

#include "platform/afx.h"
#include "platform/collections.h"

struct _VersionCheckerEntry {
    char fileName[256];
    DWORD current[4];
    DWORD minimum[4];
};
static_assert(sizeof(_VersionCheckerEntry) == 256 + 32);

struct VersionCheckerMinimum {
    DWORD parts[4];
};

class CVersionChecker {
public:
    // Adds an entry when the file exists, has a version and it is older.
    BOOL CheckFile(const char* path, const VersionCheckerMinimum& minimum);
    // Every file of the folder (not its sub-folders) matching the pattern,
    // letter case ignored, in name order.
    void CheckFolder(const char* folder, const char* pattern, const VersionCheckerMinimum& minimum);
    // The program folder ("<data root>/Bin").
    void CheckProgramFolder(const char* pattern, const VersionCheckerMinimum& minimum);
    void CheckNamedFile(const char* folder, const char* fileName, const VersionCheckerMinimum& minimum);
    // Empties the list and runs every check of start-up.
    void CollectIncompatibleFiles();
    // One line per entry as the warning lists them.
    CStringArray GetLines() const;
    // Collects and, when files are too old and the warning is not switched
    // off, asks; true when the program must not start (the operator said No).
    bool Run();

    const std::vector<_VersionCheckerEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<_VersionCheckerEntry> m_entries;
};

// CVersionChecker::Run of a new checker.
bool CheckInstalledFileVersions();
// The loaded shared library's file (found from one of its exports); empty
// when it cannot be told.
CString GetSharedLibraryFilePath();
