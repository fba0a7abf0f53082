// COSPShellShortcut: the program's own shortcuts on the desktop, in the start
// menu and in the start-up folder. On this system a shortcut is a freedesktop
// desktop entry ("<name>.desktop", Type=Application) with the same name and
// target that a Windows shell link would have had.
#pragma once

#include "platform/afx.h"

// Extension of the shortcut files.
inline constexpr const char* kOSPShortcutExtension = ".desktop";

class COSPShellShortcut {
public:
    // The window the shell would have shown messages over (may be none).
    explicit COSPShellShortcut(void* ownerWindow = nullptr) : m_ownerWindow(ownerWindow) {}

    // Special folders are given by their CSIDL numbers. FALSE, with
    // OSPLastError set, for a folder this system has no place for.
    BOOL GetSpecialFolderPath(int csidl, CString& path) const;
    BOOL GetFolderPath(int csidl, const char* subfolder, CString& path) const;
    BOOL GetShortcutPath(const char* name, int csidl, const char* subfolder, CString& path) const;
    BOOL ShortcutExists(const char* name, int csidl, const char* subfolder) const;
    // Writes the desktop entry: the target runs in its own folder under the
    // name shown (which a shell link also took as its description).
    BOOL CreateShortcut(const char* target, const char* name, int csidl, const char* subfolder) const;

    void* GetOwnerWindow() const { return m_ownerWindow; }

private:
    void* m_ownerWindow;
};

// The desktop entry's text for a program (for tests and tools): NUL-free,
// one line per key. Empty when target or name hold a control character.
CString OSPBuildDesktopEntry(const char* target, const char* name, const char* workingFolder);
