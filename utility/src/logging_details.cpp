// The machine, program-file and folder details of the log.
#include <netdb.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "utility/command_line_args.h"
#include "utility/folders_names.h"
#include "utility/folders_scan.h"
#include "utility/logging.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"
#include "utility/version_info.h"

namespace {

// The platform identifier the OS line reports: this system's one platform.
constexpr unsigned long kPlatformId = 2;

// The long date, two spaces, the hour without a leading zero, minutes,
// seconds and the AM/PM designator.
CString FormatLocalTime(time_t when)
{
    tm local{};
    localtime_r(&when, &local);
    char text[128];
    // The "-" flags drop the padding, so 14:05:09 ends the text as "2:05:09PM". A result of 0
    // means the text did not fit and the buffer contents are unspecified, hence the empty string.
    if (std::strftime(text, sizeof(text), "%A, %B %-d, %Y  %-I:%M:%S%p", &local) == 0)
        return CString();
    return CString(text);
}

// The path with links and "." or ".." resolved, for comparing two names of one file.
CString ResolvedPath(const char* path)
{
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist; the path then comes back as given, so a
    // comparison still has something to work on.
    if (path && *path && ::realpath(path, resolved))
        return CString(resolved);
    return CString(path);
}

// Argument 0 of the command line, found through PATH when it names no folder.
CString ProgramFile()
{
    const char* argument = OSPGetCommandLineArguments().GetArgument(0);
    if (!argument || !*argument)
        return CString();
    CString folder = OSPGetApplicationFolder();
    // A separator is added only where one is missing: "/opt/app" gets one, "/" does not, and an
    // empty folder leaves the bare file name instead of a path in the root.
    if (!folder.IsEmpty() && !OSPIsPathSeparator(folder[folder.GetLength() - 1]))
        folder += '/';
    return folder + OSPGetApplicationFileName();
}

}  // namespace

CString OSPGetLocalTimeText()
{
    return FormatLocalTime(time(nullptr));
}

CString OSPGetIPAddressText()
{
    // One byte is held back from gethostname, because a truncated name may come without a
    // terminator; the zeroed last byte supplies it.
    char hostName[128] = {};
    if (gethostname(hostName, sizeof(hostName) - 1) != 0)
        return CString("Unable to obtain host-by-name");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(hostName, nullptr, &hints, &found);
    if (result != 0 || !found) {
        if (found)
            freeaddrinfo(found);
        // Two outcomes are told apart: the host is known but has no IPv4 address, or the lookup
        // itself failed.
        return (result == EAI_NODATA || result == EAI_ADDRFAMILY) ? OSPTranslate("<Unknown IP Address>")
                                                                  : CString("Unable to obtain host-by-name");
    }
    // This text stands if no entry in the list can be converted; otherwise the first IPv4 address
    // replaces it and ends the loop.
    CString text = OSPTranslate("<Unknown IP Address>");
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        char dotted[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof(dotted))) {
            text = dotted;
            break;
        }
    }
    freeaddrinfo(found);
    return text;
}

void COSPLogging::LogComputerNames()
{
    Log("Computer's Name: %s", OSPGetDefaultComputerName().GetString());
    Log("Client's Name: %s", OSPGetComputerName(TRUE).GetString());
}

void COSPLogging::LogUserName()
{
    Log("Users's Name: %s", OSPGetUserName().GetString());
}

void COSPLogging::LogIPAddress()
{
    // Asked first because the host lookup can be slow and its result would be thrown away.
    // StartOnFile calls this with m_lock held, so other threads that log wait for the lookup too.
    if (!IsStarted())
        return;
    Log("Computer's IP: %s", OSPGetIPAddressText().GetString());
}

void COSPLogging::LogOSVersion()
{
    if (!IsStarted())
        return;
    // The kernel release "major.minor.patch-..." stands for major, minor and build.
    unsigned long major = 0, minor = 0, build = 0;
    utsname names{};
    // A release of "7.8.9-abc" gives 7, 8 and 9, as scanning stops at the dash. Numbers that are
    // not found, or a failed uname, leave zeros in the line.
    if (uname(&names) == 0)
        std::sscanf(names.release, "%lu.%lu.%lu", &major, &minor, &build);
    Log("Computer's OS: %lu.%lu.%lu  Platform: %lu", major, minor, build, kPlatformId);
}

void COSPLogging::LogTextAndFileDetails(const char* text, const char* path)
{
    LogText(text);
    LogFileDetailsTitled(path, "File");
}

void COSPLogging::LogFileDetails(const char* path)
{
    LogFileDetailsTitled(path, "File");
}

void COSPLogging::LogProgramFileDetails()
{
    LogFileDetailsTitled(ProgramFile(), "File");
}

void COSPLogging::LogFileDetailsTitled(const char* path, const char* title)
{
    // A null path is logged as an empty name.
    const char* file = path ? path : "";
    Log("%s details:", title ? title : "");
    Log("    Filename: %s", file);
    const BOOL exists = OSPFileExists(file);
    Log("    File Exists? %s", exists ? "Yes" : "No");
    // Times and version can only be read from an existing file, so a missing one ends with the
    // "No" line.
    if (!exists)
        return;
    // Both start at 0, so if no time is filled in, the log shows the start of the Unix epoch in
    // local time.
    int64_t modified = 0, created = 0;
    OSPGetFileTimes(file, &modified, &created, nullptr);
    Log("       Created: %s", FormatLocalTime(static_cast<time_t>(created)).GetString());
    Log("       Modified: %s", FormatLocalTime(static_cast<time_t>(modified)).GetString());
    Log("    Version: %s", OSPGetFileProductVersion(file).GetString());
}

void COSPLogging::LogModuleDetails()
{
    CString module = OSPGetModuleFileName();
    if (module.GetLength() > 1023)
        module.Truncate(1023);
    // With no module name there is nothing to compare or report.
    if (module.IsEmpty())
        return;
    // Compared as resolved paths, so that a program started by a relative
    // name is not reported as a module of its own.
    if (ResolvedPath(module).CompareNoCase(ResolvedPath(ProgramFile())) != 0)
        LogFileDetailsTitled(module, "Module");
}

void COSPLogging::LogSharedLibraryDetails()
{
    CString path;
    // Logged whether or not the library is there: a missing one shows up with "File Exists? No",
    // which is itself useful in a log.
    path.Format("%s/libKoLib.so", OSPGetApplicationFolder().GetString());
    LogFileDetailsTitled(path, "DLL");
}

void COSPLogging::LogFileList(const char* caption, const char* folder, const char* pattern)
{
    // Covers the search as well as the output, so banner and list stay together in the log, and
    // other threads that log wait until the folder has been read.
    COSPCriticalSectionLock guard(&m_lock);
    if (!IsStarted())
        return;
    const char* folderText = folder ? folder : "";
    const char* patternText = pattern ? pattern : "";
    CStringArray files;
    OSPFindFiles(folderText, patternText, files, FALSE, TRUE);
    CString title;
    // The caption is passed as an argument, so percent signs in it do no harm. OSPTranslateFormat
    // falls back to the English format if a translation takes other arguments, so the three
    // strings here, or two below, fit whichever format is used.
    if (caption && *caption)
        title.Format(OSPTranslateFormat("%s('%s', '%s')"), caption, folderText, patternText);
    else
        title.Format(OSPTranslateFormat("File List('%s', '%s')"), folderText, patternText);
    LogBanner(title);
    if (files.IsEmpty()) {
        WriteContinuationLine(5, OSPTranslate("No Files Were Found"));
    } else {
        // Numbers start at 1 and are not padded, unlike those of LogStringArray.
        for (INT_PTR i = 0; i < files.GetSize(); ++i) {
            CString item;
            item.Format("%lu: %s", static_cast<unsigned long>(i + 1), files[i].GetString());
            WriteContinuationLine(5, item);
        }
    }
    // WriteContinuationLine does not flush, so one flush here covers the whole list.
    FlushIfAsked();
}

void COSPLogging::LogAllFiles(const char* caption, const char* folder)
{
    // The pattern also appears in the banner title, next to the folder.
    LogFileList(caption, folder, "*.*");
}
