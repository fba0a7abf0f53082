/*
 * Answers a command by writing a result file and then setting a named event to tell the waiting
 * side that the file is ready. SetTarget arms the channel and Signal disarms it, so one target
 * gets at most one answer. The three database answers share BeginAnswer, which opens the file and
 * runs the query, and EndAnswer, which closes the file, signals and ends the status level. The
 * file is closed before the event is set, so the reader does not meet a half-written answer.
 */
#include "shell/command_result_channel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ole_date_time.h"
#include "platform/sync.h"
#include "utility/paths_status.h"
#include "utility/last_error.h"
#include "utility/status_model.h"
#include "utility/translator.h"

// Null counts as empty, and the channel is armed just when both names are given. With either one
// missing, the Write methods and Signal do nothing.
void CCommandResultChannel::SetTarget(const char* eventName, const char* resultFile) {
    m_eventName = eventName ? eventName : "";
    m_resultFile = resultFile ? resultFile : "";
    m_active = !m_eventName.IsEmpty() && !m_resultFile.IsEmpty();
}

void CCommandResultChannel::Signal() {
    if (!m_active)
        return;
    // Cleared before the event is made, so the target is used up even if that fails, and a second
    // Signal does nothing.
    m_active = FALSE;
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, m_eventName);
    if (!event)
        return;
    SetEvent(event);
    CloseHandle(event);
}

// Null or empty text leaves an empty file. The event is set even when the file cannot be opened,
// so that the waiting side is not left hanging.
void CCommandResultChannel::WriteResult(const char* text) {
    if (!m_active)
        return;
    if (FILE* file = std::fopen(m_resultFile, "wb")) {
        const size_t length = text ? std::strlen(text) : 0;
        if (length)
            std::fwrite(text, 1, length, file);
        std::fclose(file);
    }
    Signal();
}

// Returns an open file that the caller must pass to EndAnswer. On null the event has already been
// set and the status level ended, so the caller just returns. Callers check m_active first, as it
// is not tested here.
FILE* CCommandResultChannel::BeginAnswer(const _KRMImageEntry& patient, CKRMImageEntryArray& entries) {
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Querying database"), 1.0, 0);
    FILE* file = std::fopen(m_resultFile, "wb");
    if (!file) {
        Signal();
        status.EndLevel(level);
        return nullptr;
    }
    // An answer that could not be computed says so: an empty file means "no
    // images", which an off-line database must not be taken for. The reason
    // given is this answer's own: the last error may still hold the text of
    // any earlier failure, so it is cleared first.
    OSPLastError.Empty();
    const BOOL online = m_database.IsOpen();
    // A database without any entry answers its queries with FALSE: that is
    // no images, not a failure.
    const BOOL answered = online && (m_database.QueryImage(&patient, nullptr, &entries, TRUE, nullptr, nullptr) ||
                                     (OSPLastError.IsEmpty() && m_database.GetNumberOfRecords() == 0));
    if (!answered) {
        CString reason = OSPLastError;
        if (reason.IsEmpty())
            reason = OSPTranslate(online ? "The image database could not be searched" : "The image database is off-line");
        // The failure is reported as a single line, which a line break inside the reason would
        // split in two.
        reason.Replace('\r', ' ');
        reason.Replace('\n', ' ');
        CString line;
        line.Format("%s;%s\n", online ? kQueryFailedLine : kDatabaseOfflineLine, reason.GetString());
        std::fwrite(line.GetString(), 1, static_cast<size_t>(line.GetLength()), file);
        std::fclose(file);
        Signal();
        status.EndLevel(level);
        return nullptr;
    }
    // An entry whose file is gone names no image the caller could open or
    // count: every answer leaves it out alike.
    std::erase_if(entries, [this](const _KRMImageEntry& entry) {
        return !OSPFileExists(BuildImageFilePath(m_database.GetLocalImages(), entry));
    });
    // EndAnswer gets nothing but the file, so the level waits in a member. One answer must
    // therefore be ended before the next is begun.
    m_statusLevel = level;
    return file;
}

void CCommandResultChannel::EndAnswer(FILE* file) {
    std::fclose(file);
    Signal();
    COSPStatus::Global().EndLevel(m_statusLevel);
}

CString CCommandResultChannel::FormatImageLine(const _KRMImageEntry& entry) {
    const CString path = BuildImageFilePath(m_database.GetLocalImages(), entry);
    const CString taken =
        entry.acquisitionDateTime != 0 ? COleDateTime(entry.acquisitionDateTime).Format("%Y/%m/%d") : CString("UNKNOWN");
    // The field may be filled to its last byte without a terminator, so the length is bounded by
    // the field's size.
    const CString modality(entry.modality, static_cast<int>(strnlen(entry.modality, sizeof entry.modality)));
    CString line;
    // The masks are cut to 32 bits and printed as eight hex digits: teeth bits 0 and 2 give
    // TEETH(00000005).
    line.Format("%s;TEETH(%08lX);DTEETH(%08lX);TAKEN(%s);MODALITY(%s)\n", static_cast<const char*>(path),
                static_cast<unsigned long>(entry.permanentTeeth & 0xFFFFFFFFu),
                static_cast<unsigned long>(entry.deciduousTeeth & 0xFFFFFFFFu), static_cast<const char*>(taken),
                static_cast<const char*>(modality));
    return line;
}

void CCommandResultChannel::WritePatientFileList(const _KRMImageEntry& patient, const char* selection) {
    if (!m_active)
        return;
    CKRMImageEntryArray entries;
    FILE* file = BeginAnswer(patient, entries);
    if (!file)
        return;
    CString choice(selection ? selection : "");
    choice.Trim();
    if (choice.CompareNoCase("newest") == 0 || choice.CompareNoCase("latest") == 0) {
        KeepLatestPerModality(entries);
    } else if (choice.CompareNoCase("all") != 0 && !choice.IsEmpty()) {
        // A number is taken as an age limit in days. Text that is no number reads as 0 and, like
        // "all", leaves the list whole.
        const long days = std::strtol(choice, nullptr, 10);
        if (days != 0)
            RemoveOlderThanDays(entries, static_cast<double>(days));
    }
    for (const _KRMImageEntry& entry : entries) {
        const CString line = FormatImageLine(entry);
        std::fwrite(static_cast<const char*>(line), 1, static_cast<size_t>(line.GetLength()), file);
    }
    EndAnswer(file);
}

void CCommandResultChannel::WriteTeethSummary(const _KRMImageEntry& patient) {
    if (!m_active)
        return;
    CKRMImageEntryArray entries;
    FILE* file = BeginAnswer(patient, entries);
    if (!file)
        return;
    tagCommandTeethSummary summary{};
    summary.recordSize = sizeof summary;
    const CString folder = m_database.GetImagesFolder();
    // The record was zeroed above and its last byte is left alone, so the folder stays terminated.
    // A longer path is cut off.
    std::strncpy(summary.imagesFolder, folder, sizeof summary.imagesFolder - 1);
    for (const _KRMImageEntry& entry : entries) {
        // Counts images per tooth: a mask of 5 adds one to the counts at 0 and 2 and nothing to
        // the others.
        for (int bit = 0; bit < 32; ++bit)
            summary.permanentCounts[bit] += (entry.permanentTeeth >> bit) & 1u;
        for (int bit = 0; bit < 20; ++bit)
            summary.deciduousCounts[bit] += (entry.deciduousTeeth >> bit) & 1u;
        if (entry.permanentTeeth == 0 && entry.deciduousTeeth == 0)
            ++summary.imagesWithoutTeeth;
    }
    // The record goes out as raw memory, so the reader must use the same layout. When the query
    // fails, the file holds BeginAnswer's text line instead.
    std::fwrite(&summary, sizeof summary, 1, file);
    EndAnswer(file);
}

// Lists images by kind: ALL takes them all, TEETH and DTEETH those sharing at least one bit with
// the mask. Any other kind, null and empty included, lists the images with no tooth marked.
void CCommandResultChannel::WriteImagesByTeeth(const _KRMImageEntry& patient, const char* kind, const char* mask) {
    if (!m_active)
        return;
    CKRMImageEntryArray entries;
    FILE* file = BeginAnswer(patient, entries);
    if (!file)
        return;
    const CString which(kind ? kind : "");
    // The mask is read as hex: "6" sets bits 1 and 2, so an image whose teeth value is 4 is
    // listed. A null mask reads as 0, which matches no image under TEETH or DTEETH.
    const uint64_t bits = std::strtoull(mask ? mask : "", nullptr, 16) & 0xFFFFFFFFu;
    for (const _KRMImageEntry& entry : entries) {
        bool listed;
        if (which.CompareNoCase("ALL") == 0)
            listed = true;
        else if (which.CompareNoCase("TEETH") == 0)
            listed = (entry.permanentTeeth & bits) != 0;
        else if (which.CompareNoCase("DTEETH") == 0)
            listed = (entry.deciduousTeeth & bits) != 0;
        else
            listed = entry.permanentTeeth == 0 && entry.deciduousTeeth == 0;
        if (!listed)
            continue;
        const CString line = FormatImageLine(entry);
        std::fwrite(static_cast<const char*>(line), 1, static_cast<size_t>(line.GetLength()), file);
    }
    EndAnswer(file);
}
