/*
 * Holds the study descriptions in memory and mirrors them in a text file, one to a line.
 * m_fileTime is the time of the file last read or written: Load does nothing unless the file is
 * newer, and Save records the new time so that its own write is not read back. Add saves at once.
 */
#include "shell/study_descriptions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "configuration/program_configuration.h"
#include "utility/replacing_file.h"

CStudyDescriptions theStudyDescriptions;

namespace {

// Nanoseconds: a save by another workstation within the second of our own
// load must still be seen. 0 when the file is missing.
int64_t ModifiedTime(const char* path)
{
    struct stat status {};
    if (stat(path, &status) != 0)
        return 0;
    return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

}  // namespace

CString CStudyDescriptions::GetFilePath() const
{
    CString path;
    path.Format("%s/StudyDescriptions.TXT", theConfiguration.GetConfigsFolder().GetString());
    return path;
}

BOOL CStudyDescriptions::Load()
{
    const CString path = GetFilePath();
    // Taken before reading: a write that lands during the read leaves a later time, and the next
    // Load picks it up.
    const int64_t time = ModifiedTime(path);
    if (time <= m_fileTime)
        return FALSE;
    FILE* file = std::fopen(path.GetString(), "r");
    if (file == nullptr)
        return FALSE;
    m_descriptions.clear();
    char piece[kStudyDescriptionPieceLength + 1];
    // fgets reads at most kStudyDescriptionPieceLength characters at a time, so a longer line
    // arrives in pieces, and each piece that is not blank becomes a description of its own.
    while (std::fgets(piece, sizeof piece, file) != nullptr) {
        std::string text(piece);
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
                   text.end());
        CString description = text.c_str();
        description.Trim();
        if (!description.IsEmpty())
            m_descriptions.push_back(description);
    }
    std::fclose(file);
    m_fileTime = time;
    return TRUE;
}

BOOL CStudyDescriptions::Save()
{
    const CString path = GetFilePath();
    COSPReplacingFile file;
    if (!file.OpenReplace(path))
        return FALSE;
    std::string text;
    for (const CString& description : m_descriptions) {
        text += description.str();
        text += "\r\n";
    }
    if (file.WriteBytes(text.data(), static_cast<unsigned int>(text.size())) != static_cast<int>(text.size()) ||
        !file.Commit())
        return FALSE;
    m_fileTime = ModifiedTime(path);
    return TRUE;
}

// FALSE means either an exact duplicate, case included, or a failed save; after a failed save the
// text stays in the list.
BOOL CStudyDescriptions::Add(const char* description)
{
    const CString text = description != nullptr ? description : "";
    for (const CString& existing : m_descriptions) {
        if (existing.Compare(text) == 0)
            return FALSE;
    }
    m_descriptions.push_back(text);
    return Save();
}
