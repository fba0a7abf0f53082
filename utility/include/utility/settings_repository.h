// Settings read from INI files: the site defaults ("ConfigurationDefaults.INI"
// in the program's folder) and test directives. The repository also knows
// the standard folders and the per-user and per-computer variants of its
// settings file's name.
#pragma once

#include "platform/afx.h"

class COSPRepository {
public:
    // The text a read stores when the key is missing; a value written as
    // exactly this text reads as missing too.
    static constexpr const char* kKeyNotFound = "KEY_NOT_FOUND";
    static constexpr int kValueBufferSize = 1024;

    COSPRepository();
    virtual ~COSPRepository();
    COSPRepository(const COSPRepository&) = default;
    COSPRepository& operator=(const COSPRepository&) = default;

    // Uses the file for ReadString and ReadInt and derives "<folder>/<user>_<name>"
    // and "<folder>/<computer>_<name>". TRUE when both the user name and the
    // computer name could be read.
    BOOL SetPath(const char* path);

    // FALSE, text untouched, for a null section or key. Otherwise the value
    // (up to 1023 bytes) from file, or from the settings file when file is null;
    // FALSE when the file, the section or the key is missing.
    BOOL ReadString(const char* section, const char* key, CString& text, const char* file = nullptr) const;
    // The value as a decimal number (leading blanks and a sign allowed, stops
    // at the first other character, 0 without digits).
    BOOL ReadInt(const char* section, const char* key, int32_t& value, const char* file = nullptr) const;

    const CString& GetSettingsFile() const { return m_settingsFile; }
    const CString& GetTempFolder() const { return m_tempFolder; }
    const CString& GetWindowsFolder() const { return m_windowsFolder; }
    const CString& GetSystemFolder() const { return m_systemFolder; }
    const CString& GetUserFile() const { return m_userFile; }
    const CString& GetComputerFile() const { return m_computerFile; }

private:
    CString m_settingsFile;
    CString m_tempFolder;
    CString m_windowsFolder;
    CString m_systemFolder;
    CString m_spare;  // never set
    CString m_userFile;
    CString m_computerFile;
};
