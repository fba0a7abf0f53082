// Other applications: programs the user defines for the workstation to start
// on request (3D viewers, editors, a word processor), kept as one list file.
//
// Programs start from an argument vector, never through a shell: the
// argument text is split into arguments first and the variables expanded
// inside each one (see application_variables.h), so patient and image values
// arrive as plain text in their own argument.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"

class COSPBufferedFile;
class CBitmap;

// Entry versions of the list file.
constexpr DWORD kOSPOtherApplicationVersion = 0x40000;
constexpr DWORD kOSPOtherApplicationOldVersion = 0x30000;

// Where the program path comes from.
enum OSPApplicationLocation : int {
    OSPLocationProgramPath = 0,
    OSPLocationRegistryKey = 1,
    OSPLocationRegistryKeyAndProgram = 2,
};

// Looks for a running top-level window whose title and class hold the
// patterns (ignoring case; an empty pattern is not tested) and gives it the
// focus. Installed by the window layer; without one no window is found.
typedef BOOL (*OSPRunningWindowFinder)(const char* titlePattern, const char* classPattern);
void OSPSetRunningWindowFinder(OSPRunningWindowFinder finder);

class COSPOtherApplicationEntry {
public:
    BOOL Read(COSPBufferedFile& file);
    BOOL Write(COSPBufferedFile& file) const;

    // The program path by the location rule; empty when it cannot be found.
    CString GetExecutablePath() const;
    BOOL FindRunningWindow() const;
    // The arguments with their variables expanded, joined by blanks (for
    // showing); the program gets them as ExpandArgumentVector gives them.
    BOOL ExpandArguments(uintptr_t userValue, BOOL preview, CString& expanded) const;
    BOOL ExpandArgumentVector(uintptr_t userValue, BOOL preview, std::vector<CString>& arguments) const;
    BOOL Launch(uintptr_t userValue) const;
    // The program file's first icon on a new bitmap (the caller's), null
    // when the file has none. Built in the utility UI library: only code
    // that shows something calls it.
    CBitmap* GetIcon() const;
    // All fields but enabled equal, texts compared with case.
    BOOL IsEqual(const COSPOtherApplicationEntry& other) const;

    CString m_name;
    BOOL m_enabled = TRUE;
    BOOL m_waitForExit = FALSE;
    int m_location = OSPLocationProgramPath;
    CString m_program;
    CString m_workingFolder;
    CString m_registryKey;
    CString m_arguments;
    BOOL m_onlyIfNotRunning = FALSE;
    CString m_windowTitle;
    CString m_windowClass;
};

class COSPOtherApplicationList {
public:
    BOOL Load(const char* path);
    BOOL Save(const char* path);

    BOOL AddOrReplace(const COSPOtherApplicationEntry& entry);
    BOOL Find(const COSPOtherApplicationEntry& entry, int& index) const;
    BOOL FindByName(const char* name, int& index) const;
    int FindByNameNoCase(const char* name) const;
    BOOL RemoveAt(int index);
    void RemoveAll();
    void SortByName();
    void SetEnabled(int index, BOOL enabled);
    BOOL IsEnabled(int index) const;
    int CountEnabled() const;
    CString GetName(int index) const;
    CString GetLocationText(int index) const;
    CString GetWhenText(int index) const;
    BOOL ExecutableExists(int index) const;
    BOOL Launch(int index, uintptr_t userValue) const;
    BOOL LaunchByName(const char* name, uintptr_t userValue) const;
    void Assign(const COSPOtherApplicationList& other);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null when out of range.
    COSPOtherApplicationEntry* GetAt(int index);
    const COSPOtherApplicationEntry* GetAt(int index) const;
    const CString& GetPath() const { return m_path; }
    int64_t GetFileTime() const { return m_fileTime; }

private:
    bool InRange(int index) const { return index >= 0 && index < GetCount(); }

    std::vector<COSPOtherApplicationEntry> m_entries;
    CString m_path;
    int64_t m_fileTime = 0;
};
