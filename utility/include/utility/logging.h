// COSPLogging: a text log of time-stamped lines, with opening and closing
// banners carrying machine and program-file details, framed titles, numbered
// lists and copies of text files. One log may be shared by several threads.
//
// Line format: "HH:MM:SS:mmmm  " (UTC time of day, 15 characters), the
// message, CR LF. Line breaks inside a message become "; " so that one
// message is one line; the multi-line and list operations write continuation
// lines indented by 15 spaces instead of a time.
#pragma once

#include "platform/afx.h"
#include "platform/sync.h"
#include "utility/buffered_file.h"

class COSPLogManager;

class COSPLogging {
public:
    static constexpr int kFileBufferSize = 51200;
    static constexpr int kTimestampWidth = 15;

    COSPLogging();
    COSPLogging(const COSPLogging&) = delete;
    COSPLogging& operator=(const COSPLogging&) = delete;

    // When a log is started and timestamps are on: the time prefix.
    virtual void WriteTimestamp();
    // When timestamps are on: 15 spaces.
    virtual void WriteContinuationIndent();
    virtual ~COSPLogging();

    // The manager's Start on this log with no name; nothing for null.
    virtual void StartWithManager(COSPLogManager* manager);
    // Closes the current log, then starts on a file open for writing: the
    // opening line and the machine details.
    virtual void StartOnFile(COSPBufferedFile* file);
    // Opens "<folder>/<file name>" in the log's own file (binary, other
    // writers denied; truncated, or with append kept and written after) and
    // starts on it; a file that cannot be opened leaves the log silent.
    virtual void OpenFile(const char* folder, const char* fileName, BOOL append = FALSE);
    virtual void OpenInApplicationFolder(const char* fileName);
    // Writes the closing lines and closes the output.
    virtual void Close();
    virtual BOOL IsOpen();
    virtual void SetFlushEachLine(BOOL flush);
    virtual void SetTimestamps(BOOL timestamps);

    virtual void LogIndented(int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void LogTextIndented(int indent, const char* text);
    virtual void LogText(const char* text);
    virtual void LogIndentedNoLineEnd(int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual void LogNoLineEnd(const char* format, ...) __attribute__((format(printf, 2, 3)));

    virtual void LogComputerNames();
    virtual void LogUserName();
    virtual void LogIPAddress();
    virtual void LogOSVersion();
    virtual void LogTextAndFileDetails(const char* text, const char* path);
    virtual void LogFileDetails(const char* path);
    virtual void LogProgramFileDetails();
    virtual void LogFileDetailsTitled(const char* path, const char* title);
    virtual void LogModuleDetails();
    virtual void LogSharedLibraryDetails();
    virtual void LogTwoLineBanner(const char* first, const char* second);
    virtual void LogBanner(const char* text);
    virtual void LogTimeBanner();
    // Each line of the text as a continuation line; no time prefix.
    virtual void LogMultiLineIndented(int indent, const char* text);
    virtual void LogMultiLine(const char* text);
    virtual void LogFileList(const char* caption, const char* folder, const char* pattern);
    virtual void LogAllFiles(const char* caption, const char* folder);
    virtual void LogStringArray(int indent, const CStringArray* array, BOOL numbered);
    virtual void LogStringListTitled(const char* title, const CStringArray* array);
    virtual void LogYesNo(const char* label, BOOL yes);
    // Copies the lines of a text file, each after the indent spaces.
    virtual void LogTextFile(int indent, const char* path);
    virtual void LogTextFileTitled(const char* title, const char* path);

protected:
    BOOL IsStarted() const { return m_output != nullptr; }
    // Writes bytes to the output; failures are ignored, the log goes on.
    void WriteRaw(const char* text, int length);
    void WriteRaw(const CString& text) { WriteRaw(text, text.GetLength()); }
    void WriteLineEnd() { WriteRaw("\r\n", 2); }
    void FlushIfAsked();
    // One message line: prefix, indent, the message with its line breaks
    // turned into "; ", and CR LF when asked.
    void WriteMessageLine(int indent, CString message, bool lineEnd);
    void WriteContinuationLine(int indent, const char* text);
    void LogFormattedV(int indent, bool lineEnd, const char* format, va_list args) __attribute__((format(printf, 4, 0)));

    CCriticalSection m_lock;
    COSPBufferedFile* m_output = nullptr;
    COSPBufferedFile m_ownFile;
    BOOL m_flushEachLine = FALSE;
    BOOL m_timestamps = TRUE;
};

// The current local time as "<long date>  <hour>:<MM>:<SS><AM/PM>", the hour
// without a leading zero.
CString OSPGetLocalTimeText();
// The first IPv4 address of the host's own name, dotted; the translated
// "<Unknown IP Address>" when the name has none, "Unable to obtain
// host-by-name" when it cannot be resolved.
CString OSPGetIPAddressText();

void OSPStartLogFile(COSPLogging* log, const char* name, const char* folder, const char* namePrefix,
                     const char* extension, BOOL purge, int keptCount, BOOL addDate, BOOL addTime,
                     BOOL addComputerName);
void OSPStartLog(COSPLogging* log, const char* folder, const char* namePrefix, const char* extension, BOOL purge,
                 int keptCount, BOOL addDate, BOOL addTime, BOOL addComputerName);
