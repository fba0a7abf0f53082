/*
 * Writes log lines, with optional UTC timestamps and indentation, to a COSPBufferedFile that is
 * either the object's own or one supplied by the caller. OpenFile opens the own file and passes it
 * to StartOnFile, which sets m_output and writes a header about the machine and program. Later
 * text goes through WriteMessageLine or WriteContinuationLine down to WriteRaw, which drops it
 * when there is no output. Methods holding m_lock call others that take it again, so the lock must
 * allow re-entry by its owner.
 */
#include "utility/logging.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>

#include "platform/crt_file.h"
#include "utility/folders_names.h"
#include "utility/log_manager.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

namespace {

// A message is always one line.
void JoinLines(CString& message)
{
    // The pair must be replaced first: "a\r\nb" becomes "a; b", whereas replacing "\n" alone would
    // leave the "\r" in the line.
    message.Replace("\r\n", "; ");
    message.Replace("\n", "; ");
}

}  // namespace

COSPLogging::COSPLogging() : m_ownFile(kFileBufferSize) {}

COSPLogging::~COSPLogging()
{
    Close();
}

void COSPLogging::WriteRaw(const char* text, int length)
{
    if (m_output && length > 0)
        m_output->WriteBytes(text, static_cast<unsigned int>(length));
}

void COSPLogging::FlushIfAsked()
{
    if (m_flushEachLine && m_output)
        m_output->Flush();
}

void COSPLogging::WriteTimestamp()
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted() || !m_timestamps)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char prefix[32];
    // The prefix looks like "14:05:09:0042  ", with milliseconds padded to four digits. Exactly
    // kTimestampWidth characters of it are written, so a change of format needs a matching change
    // of that constant.
    std::snprintf(prefix, sizeof(prefix), "%02lu:%02lu:%02lu:%04lu  ", static_cast<unsigned long>(utc.tm_hour),
                  static_cast<unsigned long>(utc.tm_min), static_cast<unsigned long>(utc.tm_sec),
                  static_cast<unsigned long>(now.tv_nsec / 1000000));
    WriteRaw(prefix, kTimestampWidth);
}

void COSPLogging::WriteContinuationIndent()
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!m_timestamps)
        return;
    // Blanks as wide as the timestamp make continuation text line up under the message above it.
    WriteRaw(CString(' ', kTimestampWidth));
}

void COSPLogging::WriteMessageLine(int indent, CString message, bool lineEnd)
{
    // Held for the whole line, so that timestamp, indent and text from two threads cannot mix.
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    JoinLines(message);
    WriteTimestamp();
    if (indent > 0)
        WriteRaw(CString(' ', indent));
    WriteRaw(message);
    if (lineEnd)
        WriteLineEnd();
    FlushIfAsked();
}

void COSPLogging::WriteContinuationLine(int indent, const char* text)
{
    // Takes no lock for the line as a whole: callers hold m_lock to keep its pieces together, and
    // also do the flushing.
    WriteContinuationIndent();
    if (indent > 0)
        WriteRaw(CString(' ', indent));
    WriteRaw(CString(text));
    WriteLineEnd();
}

void COSPLogging::LogFormattedV(int indent, bool lineEnd, const char* format, va_list args)
{
    COSPCriticalSectionLock guard(&m_lock);
    // Checked before formatting, so a log that is not started costs no formatting work.
    if (!IsStarted())
        return;
    CString message;
    message.FormatV(format ? format : "", args);
    // The formatted result goes on as plain text, so a percent sign that came in through an
    // argument is not interpreted again.
    WriteMessageLine(indent, message, lineEnd);
}

void COSPLogging::StartWithManager(COSPLogManager* manager)
{
    if (manager)
        manager->Start(this);
}

void COSPLogging::StartOnFile(COSPBufferedFile* file)
{
    COSPCriticalSectionLock guard(&m_lock);
    // Runs before m_output changes, so the closing line goes to the previous file and not to the
    // new one.
    Close();
    m_output = file;
    Log("Logging enabled @ %s\r\n", OSPGetLocalTimeText().GetString());
    LogComputerNames();
    LogUserName();
    LogIPAddress();
    LogOSVersion();
    LogProgramFileDetails();
    LogModuleDetails();
    LogSharedLibraryDetails();
    Log(" ");
}

void COSPLogging::OpenFile(const char* folder, const char* fileName, BOOL append)
{
    COSPCriticalSectionLock guard(&m_lock);
    // Must happen before the open below. It resets m_output if that is m_ownFile; otherwise the
    // Close inside StartOnFile would close the file just opened.
    Close();
    // Without a folder the name stands alone, rather than naming a file in
    // the root folder.
    CString path(fileName);
    if (folder && *folder)
        path.Format("%s/%s", folder, fileName ? fileName : "");
    if (append)
        m_ownFile.OpenAppend(path, _SH_DENYWR);
    else
        m_ownFile.OpenWrite(path, _SH_DENYWR, TRUE);
    StartOnFile(&m_ownFile);
}

void COSPLogging::OpenInApplicationFolder(const char* fileName)
{
    OpenFile(OSPGetApplicationFolder(), fileName);
}

void COSPLogging::Close()
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    // Ends a line that a call without line end may have left open, so the closing message starts
    // on its own line.
    WriteLineEnd();
    Log("Logging closed @ %s", OSPGetLocalTimeText().GetString());
    m_output->Close();
    if (m_output == &m_ownFile)
        m_output = nullptr;
}

BOOL COSPLogging::IsOpen()
{
    COSPCriticalSectionLock guard(&m_lock);
    // A caller's file stays in m_output after Close, so being started is not enough and the file
    // itself is asked as well.
    return IsStarted() && m_output->IsOpenForWriting();
}

void COSPLogging::SetFlushEachLine(BOOL flush)
{
    m_flushEachLine = flush;
}

void COSPLogging::SetTimestamps(BOOL timestamps)
{
    m_timestamps = timestamps;
}

void COSPLogging::LogIndented(int indent, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogFormattedV(indent, true, format, args);
    va_end(args);
}

void COSPLogging::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogFormattedV(0, true, format, args);
    va_end(args);
}

void COSPLogging::LogTextIndented(int indent, const char* text)
{
    // The text is not a format here: "50%d" is logged as it stands, unlike in LogIndented.
    WriteMessageLine(indent, CString(text), true);
}

void COSPLogging::LogText(const char* text)
{
    WriteMessageLine(0, CString(text), true);
}

void COSPLogging::LogIndentedNoLineEnd(int indent, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogFormattedV(indent, false, format, args);
    va_end(args);
}

void COSPLogging::LogNoLineEnd(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogFormattedV(0, false, format, args);
    va_end(args);
}

void COSPLogging::LogTwoLineBanner(const char* first, const char* second)
{
    // Each Log call locks separately, so a caller that needs the banner and what follows in one
    // block holds m_lock itself, as LogStringListTitled does.
    const CString rule('=', 40);
    Log(" ");
    Log(" ");
    Log("%s", rule.GetString());
    Log("%s", first ? first : "");
    Log("%s", second ? second : "");
    Log("%s", rule.GetString());
}

void COSPLogging::LogBanner(const char* text)
{
    const CString rule('=', 40);
    Log(" ");
    Log(" ");
    Log("%s", rule.GetString());
    Log("%s", text ? text : "");
    Log("%s", rule.GetString());
}

void COSPLogging::LogTimeBanner()
{
    LogBanner(OSPGetLocalTimeText());
}

void COSPLogging::LogMultiLineIndented(int indent, const char* text)
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    CString rest(text);
    // With one kind of line end left, the loop need only look for "\n". "a\n\nb" gives three lines
    // with a blank one in the middle, while a final "\n" adds no extra line because the rest is
    // then empty.
    rest.Replace("\r\n", "\n");
    while (!rest.IsEmpty()) {
        const int end = rest.Find('\n');
        WriteContinuationLine(indent, end < 0 ? rest : rest.Left(end));
        FlushIfAsked();
        if (end < 0)
            break;
        rest = rest.Mid(end + 1);
    }
}

void COSPLogging::LogMultiLine(const char* text)
{
    LogMultiLineIndented(0, text);
}

void COSPLogging::LogStringArray(int indent, const CStringArray* array, BOOL numbered)
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    // A null array is reported in the same way as an empty one.
    if (!array || array->IsEmpty()) {
        WriteContinuationLine(indent, OSPTranslate("<Empty List>"));
    } else {
        for (INT_PTR i = 0; i < array->GetSize(); ++i) {
            CString item;
            // Numbers start at 1 and are padded to two places, so " 9: x" and "10: x" line up;
            // from 100 on the text shifts right.
            if (numbered)
                item.Format("%2lu: %s", static_cast<unsigned long>(i + 1), (*array)[i].GetString());
            else
                item = (*array)[i];
            WriteContinuationLine(indent, item);
        }
    }
    FlushIfAsked();
}

void COSPLogging::LogStringListTitled(const char* title, const CStringArray* array)
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    LogBanner(title && *title ? CString(title) : OSPTranslate("String List"));
    LogStringArray(5, array, TRUE);
}

void COSPLogging::LogYesNo(const char* label, BOOL yes)
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    Log(yes ? "%s: Yes" : "%s: No", label ? label : "");
    FlushIfAsked();
}

void COSPLogging::LogTextFile(int indent, const char* path)
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    // A negative indent counts as none.
    const CString margin(' ', indent > 0 ? indent : 0);
    // A null or empty path takes the same branch as a file that fopen cannot open: one line in the
    // log and no error to the caller.
    FILE* file = path && *path ? std::fopen(path, "r") : nullptr;
    if (!file) {
        WriteRaw(margin);
        // 19 is the length of the text and must change with it.
        WriteRaw("Unable to open file", 19);
        WriteLineEnd();
        return;
    }
    // Pieces of at most 4095 bytes: a longer line continues on the next log line.
    char piece[4096];
    while (std::fgets(piece, sizeof(piece), file)) {
        CString line(piece);
        // fgets keeps the line end, so "\n" is removed first and then a "\r" before it. A piece
        // cut in mid-line has neither and is left whole.
        if (!line.IsEmpty() && line[line.GetLength() - 1] == '\n')
            line.Truncate(line.GetLength() - 1);
        if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r')
            line.Truncate(line.GetLength() - 1);
        WriteRaw(margin);
        WriteRaw(line);
        WriteLineEnd();
    }
    std::fclose(file);
    FlushIfAsked();
}

void COSPLogging::LogTextFileTitled(const char* title, const char* path)
{
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    LogTwoLineBanner(title && *title ? CString(title) : OSPTranslate("File"), path ? path : "");
    LogTextFile(5, path);
}

void OSPStartLogFile(COSPLogging* log, const char* name, const char* folder, const char* namePrefix,
                     const char* extension, BOOL purge, int keptCount, BOOL addDate, BOOL addTime,
                     BOOL addComputerName)
{
    // The manager is needed only for this call: the open file belongs to log, which goes on
    // without it. All options must be set before Start reads them.
    COSPLogManager manager;
    manager.SetEnabled(TRUE);
    manager.SetFolderAndExtension(folder, extension ? extension : "LOG");
    manager.SetNamePrefix(namePrefix);
    manager.SetPurge(purge, keptCount);
    manager.SetAddDateTime(addDate, addTime);
    manager.SetAddComputerName(addComputerName);
    manager.Start(log, name);
}

void OSPStartLog(COSPLogging* log, const char* folder, const char* namePrefix, const char* extension, BOOL purge,
                 int keptCount, BOOL addDate, BOOL addTime, BOOL addComputerName)
{
    // The empty name is skipped, so the prefix, computer name, date and time alone make up the
    // file name.
    OSPStartLogFile(log, "", folder, namePrefix, extension, purge, keptCount, addDate, addTime, addComputerName);
}
