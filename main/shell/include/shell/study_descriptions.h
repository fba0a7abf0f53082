// The site's study descriptions, offered by the query page's study
// description field: "StudyDescriptions.TXT" in the Configs folder, one
// description a line, read again whenever the file is newer than the list.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"

class CStudyDescriptions {
public:
    CString GetFilePath() const;
    // TRUE when the list was read anew; FALSE, the list unchanged, when the
    // file is not newer than the last load or save, is missing or unreadable.
    BOOL Load();
    // The whole list replaces the file only once complete (another
    // workstation may read it at any moment). FALSE when it cannot.
    BOOL Save();
    // Appends a description not yet in the list (exact comparison, case
    // included) and saves; FALSE when present (nothing written) or unsaved.
    BOOL Add(const char* description);

    const std::vector<CString>& GetDescriptions() const { return m_descriptions; }
    // The file's last-modified time in nanoseconds at the last load or save.
    int64_t GetFileTime() const { return m_fileTime; }

private:
    int64_t m_fileTime = 0;
    std::vector<CString> m_descriptions;
};

extern CStudyDescriptions theStudyDescriptions;

// Longest piece of a line read as one description; longer lines give more.
constexpr int kStudyDescriptionPieceLength = 2047;
