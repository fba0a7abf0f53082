// CCommandResultChannel: how a command answers an outside caller. The caller
// names a result file and an event (a named auto-reset event, which is a
// POSIX named semaphore shared with the caller: docs/command-line.md); the
// program writes the answer into the file and then signals the event once.
// The channel is active only while both names are set, and a signal makes it
// inactive, so each target is signalled at most once.
//
// The three database answers (the image list of a patient, its teeth
// summary and its images filtered by teeth) query the image database at
// image level with a patient template. Everything runs on the
// user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "databases/image_database.h"
#include "databases/image_entry.h"
#include "platform/afx.h"

// The teeth summary record of the E command, little-endian, as written.
#pragma pack(push, 1)
struct tagCommandTeethSummary {
    uint32_t recordSize;  // 1240
    char imagesFolder[1024];
    uint32_t permanentCounts[32];
    uint32_t deciduousCounts[20];
    uint32_t imagesWithoutTeeth;
};
#pragma pack(pop)
static_assert(sizeof(tagCommandTeethSummary) == 1240);
static_assert(offsetof(tagCommandTeethSummary, permanentCounts) == 1028);
static_assert(offsetof(tagCommandTeethSummary, deciduousCounts) == 1156);
static_assert(offsetof(tagCommandTeethSummary, imagesWithoutTeeth) == 1236);

class CCommandResultChannel {
public:
    // The one line of an answer that could not be computed, followed by ";"
    // and the reason: the image database is off-line, or its query failed.
    static constexpr const char* kDatabaseOfflineLine = "ERROR(DATABASE OFF-LINE)";
    static constexpr const char* kQueryFailedLine = "ERROR(DATABASE QUERY FAILED)";

    explicit CCommandResultChannel(CKRMDatabase& database = theImageDatabase) : m_database(database) {}

    void SetTarget(const char* eventName, const char* resultFile);
    BOOL IsActive() const { return m_active; }
    const CString& GetEventName() const { return m_eventName; }
    const CString& GetResultFile() const { return m_resultFile; }

    // Sets the named event when active, then makes the channel inactive.
    void Signal();
    // Replaces the result file's content by text (no line end), then
    // signals; a file that cannot be written still gets the signal. Does
    // nothing while inactive.
    void WriteResult(const char* text);

    // Selection: empty or "all" every image; "newest"/"latest" the latest per
    // modality; a number N other than 0 the images of the last N days.
    void WritePatientFileList(const _KRMImageEntry& patient, const char* selection);
    void WriteTeethSummary(const _KRMImageEntry& patient);
    // Kind "ALL", "TEETH" or "DTEETH" (any case), else the images with no
    // tooth; mask is a hexadecimal number.
    void WriteImagesByTeeth(const _KRMImageEntry& patient, const char* kind, const char* mask);

    // One line of an image list, with its line feed.
    CString FormatImageLine(const _KRMImageEntry& entry);

private:
    // Opens (truncates) the result file and runs the query; on any failure
    // the file stays empty and the channel is signalled. Null on failure.
    FILE* BeginAnswer(const _KRMImageEntry& patient, CKRMImageEntryArray& entries);
    void EndAnswer(FILE* file);

    CKRMDatabase& m_database;
    BOOL m_active = FALSE;
    CString m_eventName;
    CString m_resultFile;
    UINT m_statusLevel = 0;  // the "Querying database" level of the answer being written
};
