/*
 * Keeps the list of retake reasons and mirrors it in a text file in the bin folder, one reason per
 * line. The file's modification time is remembered after a load or a save, so that a later load
 * can skip a file that has not changed. One instance is shared by the whole program through
 * GetRetakeReasons.
 */
#include "capture/retake_reasons.h"

#include <cstdio>
#include <cstring>

#include "configuration/program_configuration.h"
#include "utility/buffered_file.h"
#include "utility/paths_status.h"
#include "utility/string_array.h"

namespace qm::capture {

namespace {

constexpr const char* kDefaultReasons[] = {
    "General - Damage to sensor/plate",
    "General - Processing error",
    "General - Hardware malfunction",
    "Artifact - Film placement",
    "Artifact - PID alignment",
    "Artifact - General",
    "Movement - Patient",
    "Movement - Equipment",
    "Positioning - Patient preparation error",
    "Positioning - Area of interest not shown",
    "Positioning - Cone-cut",
    "Positioning - Elongation",
    "Positioning - Overlapping",
    "Positioning - Incorrect dentition",
    "Positioning - Incorrect angulations",
    "Positioning - Foreshortening",
    "Incorrect exposure - Underexposure",
    "Incorrect exposure - Overexposure",
    "Incorrect exposure - General",
    "Other",
};

}  // namespace

CString CRetakeReasons::GetFileName()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetBinFolder().GetString(), "RetakeReasons.TXT");
    return path;
}

void CRetakeReasons::AddReason(const char* text) { OSPAddUniqueString(text, m_reasons); }

void CRetakeReasons::AddDefaults()
{
    for (const char* reason : kDefaultReasons)
        AddReason(reason);
}

BOOL CRetakeReasons::Save()
{
    const CString path = GetFileName();
    COSPBufferedFile file(51200);
    if (!file.OpenWriteText(path, _SH_DENYWR, TRUE))
        return FALSE;
    BOOL written = TRUE;
    // After the first failed write the && chain skips the remaining ones.
    for (INT_PTR i = 0; i < m_reasons.GetSize(); ++i)
        // Text mode ends each line with CR LF.
    written = written && file.WriteText(m_reasons[i]) && file.WriteText("\n");
    // Close stands first in the expression so that it runs even when a write has failed; its own
    // result counts too.
    written = file.Close() && written;
    // Remembering the new time keeps the next LoadIfChanged from rereading what was just saved.
    m_fileTime = OSPGetFileModifiedTime(path);
    return written;
}

BOOL CRetakeReasons::LoadIfChanged()
{
    const CString path = GetFileName();
    const int64_t fileTime = OSPGetFileModifiedTime(path);
    // A time of 0 stands for a file that is not there and never counts as unchanged. In that case
    // the list is emptied and the failed open returns FALSE.
    if (fileTime == m_fileTime && fileTime != 0)
        return TRUE;
    m_reasons.RemoveAll();
    FILE* file = std::fopen(path, "r");
    if (!file)
        return FALSE;
    char piece[kMaxPiece + 1];
    // At most kMaxPiece characters arrive per call, so a longer line is taken in several pieces
    // and each piece that is not blank becomes a reason of its own.
    while (std::fgets(piece, sizeof(piece), file)) {
        CString text(piece);
        text.Remove('\r');
        text.Remove('\n');
        text.Trim();
        if (!text.IsEmpty())
            m_reasons.Add(text);
    }
    std::fclose(file);
    // This is the time taken before the file was opened, so a change made during the reading still
    // shows up as a newer time on the next call.
    m_fileTime = fileTime;
    return TRUE;
}

void CRetakeReasons::Initialize()
{
    // An existing file is left alone, which preserves reasons that were edited by hand.
    if (OSPGetFileModifiedTime(GetFileName()) != 0)
        return;
    AddDefaults();
    Save();
}

CRetakeReasons& GetRetakeReasons()
{
    static CRetakeReasons reasons;
    return reasons;
}

}  // namespace qm::capture
