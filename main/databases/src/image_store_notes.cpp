/*
 * Keeps small text notes of key=value lines that tell which images are being stored, by which
 * process and with what options. WriteImageStoreNote makes the header, AppendImageToStoreNote then
 * adds a line per image through a descriptor its caller holds, and ReadImageStoreNote parses both.
 * A retired note is renamed to the process's spare where possible; the next write fills that spare
 * and renames it into place, both under g_spareLock. IsImageStoreNoteLive and RemoveDeadSpareNotes
 * ask the system whether the process named in a note or spare still runs.
 */
#include "databases/image_store_notes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/data_folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// The extension alone tells an image's intake note from its deletion note, so both can stand in
// one folder.
CString NotePath(const char* folder, const char* uid, const char* extension)
{
    CString path;
    path.Format("%s/%s.%s", folder ? folder : "", uid ? uid : "", extension);
    return path;
}

}  // namespace

CString ImageStoreNotesFolder(const char* databaseFolder)
{
    CString folder;
    folder.Format("%s/ImageNotes", databaseFolder ? databaseFolder : "");
    return folder;
}

CString ImageIntakeNotePath(const char* notesFolder, const char* sopInstanceUid)
{
    return NotePath(notesFolder, sopInstanceUid, "INTAKE");
}

CString ImageDeletionNotePath(const char* notesFolder, const char* sopInstanceUid)
{
    return NotePath(notesFolder, sopInstanceUid, "DELETE");
}

// Process and computer are what IsImageStoreNoteLive tests later; the options and servers are left
// for the caller to fill in.
ImageStoreNote MakeImageStoreNote()
{
    ImageStoreNote note;
    note.processId = static_cast<long>(getpid());
    note.computer = OSPGetComputerName(FALSE);
    return note;
}

namespace {

// Guards this process's spare note between its threads.
std::mutex g_spareLock;

// "/a/b.INTAKE" gives "/a" and a bare name gives ".", so the spare lies in the note's own folder
// and the rename between them stays within one directory.
CString FolderOfNote(const char* path)
{
    const std::string text = path ? path : "";
    const size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? CString(".") : CString(text.substr(0, slash).c_str());
}

// Process 412 on computer "ward" gets a name starting "412@ward.", which keeps processes sharing
// the folder off each other's spare. RemoveDeadSpareNotes takes this form apart again, so the two
// must change together.
CString SpareNotePath(const char* notesFolder)
{
    CString path;
    path.Format("%s/%ld@%s.%s", notesFolder, static_cast<long>(getpid()), OSPGetComputerName(FALSE).GetString(),
                kSpareNoteExtension);
    return path;
}

// Overwrites from offset 0 and cuts the file only at the end: 90 bytes written over an old note of
// 140 leave "at" at 90, and ftruncate drops the other 50, which would otherwise be read as lines
// of the new note.
bool WriteWhole(int descriptor, const CString& text)
{
    const char* bytes = text.GetString();
    size_t left = static_cast<size_t>(text.GetLength());
    off_t at = 0;
    while (left > 0) {
        const ssize_t written = pwrite(descriptor, bytes, left, at);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        at += written;
        left -= static_cast<size_t>(written);
    }
    return ftruncate(descriptor, at) == 0;
}

// The note written into this process's spare note and renamed to its
// place: no new file, whose making on a file system without a journal
// passes over every file removed in the last minutes (each store's note
// among them). The text is whole before the note has its name. FALSE when
// there is no spare or it cannot be used (then it is gone).
bool WroteIntoSpare(const char* path, const CString& text)
{
    const CString spare = SpareNotePath(FolderOfNote(path));
    const std::lock_guard<std::mutex> held(g_spareLock);
    // Without O_CREAT a missing spare fails here, and the caller goes on to make a new file.
    const int descriptor = open(spare, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = WriteWhole(descriptor, text);
    const bool closed = close(descriptor) == 0;
    if (written && closed && rename(spare, path) == 0)
        return true;
    // A spare left in place would also block the next retired note, since RetireImageStoreNote
    // never replaces an existing one.
    unlink(spare);
    return false;
}

}  // namespace

void RetireImageStoreNote(const char* path)
{
    if (!path || !*path)
        return;
    const CString spare = SpareNotePath(FolderOfNote(path));
    const std::lock_guard<std::mutex> held(g_spareLock);
    // The first note retired becomes the spare. While one exists, RENAME_NOREPLACE makes the call
    // fail and the note is unlinked instead, as it is after any other failure of the rename.
    if (renameat2(AT_FDCWD, path, AT_FDCWD, spare, RENAME_NOREPLACE) != 0)
        unlink(path);
}

void RemoveDeadSpareNotes(const char* notesFolder)
{
    DIR* folder = opendir(notesFolder);
    if (!folder)
        return;
    const std::string suffix = std::string(".") + kSpareNoteExtension;
    const std::string computer = OSPGetComputerName(FALSE).GetString();
    // Paths are gathered first and unlinked after closedir, so the folder does not change while it
    // is being read.
    std::vector<std::string> dead;
    while (const dirent* item = readdir(folder)) {
        const std::string name = item->d_name;
        const size_t at = name.find('@');
        if (at == std::string::npos || name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Another computer's spare is that computer's to remove.
        if (strcasecmp(name.substr(at + 1, name.size() - suffix.size() - at - 1).c_str(), computer.c_str()) != 0)
            continue;
        // strtol stops at the '@', so "412@ward" gives 412. Zero and negative numbers are passed
        // over because kill would take them for process groups.
        const long process = std::strtol(name.c_str(), nullptr, 10);
        if (process <= 0 || process == static_cast<long>(getpid()))
            continue;
        // Signal 0 only tests for the process. Failing with EPERM means it exists under another
        // user, so ESRCH alone counts as dead.
        if (kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH)
            dead.push_back(std::string(notesFolder) + "/" + name);
    }
    closedir(folder);
    for (const std::string& path : dead)
        unlink(path.c_str());
}

BOOL WriteImageStoreNote(const char* path, const ImageStoreNote& note)
{
    CString text;
    text.Format("process=%ld\ncomputer=%s\nforwarding=%d\nrecycle=%d\n", note.processId, note.computer.GetString(),
                note.queueForForwarding ? 1 : 0, note.recycle ? 1 : 0);
    for (const CString& server : note.servers)
        text += "server=" + server + "\n";
    // A link or another user's file in a note's place is neither written
    // through nor renamed over: the store fails naming it.
    if (const std::string refusal = qm::platform::DataFileRefusal(path); !refusal.empty()) {
        OSPSetLastErrorFormatted("The note '%s' could not be written. %s", path, refusal.c_str());
        return FALSE;
    }
    // Failing here is no error; the note is then written as a new file below.
    if (WroteIntoSpare(path, text))
        return TRUE;
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        OSPSetLastErrorFormatted("The note '%s' could not be written (errno %d).", path, errno);
        return FALSE;
    }
    const char* bytes = text.GetString();
    size_t left = static_cast<size_t>(text.GetLength());
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (left > 0) {
        const ssize_t written = write(descriptor, bytes, left);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            close(descriptor);
            unlink(path);
            OSPSetLastErrorFormatted("The note '%s' could not be written (errno %d).", path, errno);
            return FALSE;
        }
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    close(descriptor);
    return TRUE;
}

BOOL AppendImageToStoreNote(int descriptor, const char* path, const char* sopInstanceUid)
{
    std::string line = std::string("image=") + (sopInstanceUid ? sopInstanceUid : "") + "\n";
    for (;;) {
        const ssize_t written = write(descriptor, line.data(), line.size());
        // A short count is treated as a failure and not resumed; it sets no errno, hence ENOSPC in
        // the message.
        if (written == static_cast<ssize_t>(line.size()))
            return TRUE;
        if (written < 0 && errno == EINTR)
            continue;
        // A line cut short is skipped by the reader; the image is not
        // stored under this note.
        OSPSetLastErrorFormatted("The note '%s' could not be written (errno %d).", path, written < 0 ? errno : ENOSPC);
        return FALSE;
    }
}

namespace {

// A UID that names a file of the images folder and nothing beside it.
bool IsUsableImageName(const std::string& uid)
{
    // The explicit length 3 keeps the zero byte in the set of refused characters; without it the
    // string would end before that byte.
    return !uid.empty() && uid.size() <= 64 && uid != "." && uid != ".." &&
           uid.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

BOOL ReadImageStoreNote(const char* path, ImageStoreNote& note)
{
    // Cleared first, so a failed read leaves no values from an earlier note.
    note = ImageStoreNote{};
    // What a link or another user's file says is no note of ours: it would
    // name servers to send images to.
    if (!qm::platform::DataFileRefusal(path).empty())
        return FALSE;
    std::ifstream in(path);
    if (!in)
        return FALSE;
    for (std::string line; std::getline(in, line);) {
        // The split is at the first '=', so a value may itself contain one.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // Unknown keys are ignored. An image line counts only if a newline ended it: getline sets
        // eof on an unfinished last line, where "image=1.2.3" may be the start of a longer UID.
        if (key == "process")
            note.processId = std::strtol(value.c_str(), nullptr, 10);
        else if (key == "computer")
            note.computer = value.c_str();
        else if (key == "forwarding")
            note.queueForForwarding = value == "1";
        else if (key == "recycle")
            note.recycle = value == "1";
        else if (key == "server" && !value.empty())
            note.servers.push_back(value.c_str());
        else if (key == "image" && !in.eof() && IsUsableImageName(value))
            note.images.push_back(value.c_str());
    }
    return TRUE;
}

BOOL IsImageStoreNoteLive(const char* path, const ImageStoreNote& note, double seconds)
{
    struct stat info {};
    // Age is tested before the process, so a reused process number cannot keep an old note live.
    // With seconds at 60, a note last written 75 seconds ago is not live; each appended image
    // renews the time.
    if (stat(path, &info) != 0 || std::difftime(std::time(nullptr), info.st_mtime) >= seconds)
        return FALSE;
    // A process on another computer cannot be tested from here, so its note is live on age alone.
    if (note.computer.CompareNoCase(OSPGetComputerName(FALSE)) != 0)
        return TRUE;
    // A note bearing this process's own number is reported as not live, even while this process is
    // still writing it.
    if (note.processId <= 0 || note.processId == static_cast<long>(getpid()))
        return FALSE;
    return kill(static_cast<pid_t>(note.processId), 0) == 0 || errno == EPERM;
}
