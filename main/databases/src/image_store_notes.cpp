#include "databases/image_store_notes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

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

ImageStoreNote MakeImageStoreNote()
{
    ImageStoreNote note;
    note.processId = static_cast<long>(getpid());
    note.computer = OSPGetComputerName(FALSE);
    return note;
}

BOOL WriteImageStoreNote(const char* path, const ImageStoreNote& note)
{
    CString text;
    text.Format("process=%ld\ncomputer=%s\nforwarding=%d\nrecycle=%d\n", note.processId, note.computer.GetString(),
                note.queueForForwarding ? 1 : 0, note.recycle ? 1 : 0);
    for (const CString& server : note.servers)
        text += "server=" + server + "\n";
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        OSPSetLastErrorFormatted("The note '%s' could not be written (errno %d).", path, errno);
        return FALSE;
    }
    const char* bytes = text.GetString();
    size_t left = static_cast<size_t>(text.GetLength());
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
    return !uid.empty() && uid.size() <= 64 && uid != "." && uid != ".." &&
           uid.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

BOOL ReadImageStoreNote(const char* path, ImageStoreNote& note)
{
    note = ImageStoreNote{};
    std::ifstream in(path);
    if (!in)
        return FALSE;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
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
    if (stat(path, &info) != 0 || std::difftime(std::time(nullptr), info.st_mtime) >= seconds)
        return FALSE;
    if (note.computer.CompareNoCase(OSPGetComputerName(FALSE)) != 0)
        return TRUE;
    if (note.processId <= 0 || note.processId == static_cast<long>(getpid()))
        return FALSE;
    return kill(static_cast<pid_t>(note.processId), 0) == 0 || errno == EPERM;
}
