/*
 * Keeps plain copies of encrypted files in one temporary folder per user and clears out those left
 * by earlier runs. Work starts from GetDecipheredCopyFolder, which creates or vets that folder and
 * returns an empty string when it may not be used. A finished copy belongs to the caller, who has
 * to delete it. When no copy can be made, the caller gets an empty path and finds the reason in
 * OSPLastError.
 */
#include "import_export/deciphered_copies.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utility/encrypted_import.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

constexpr const char* kPrefix = "~DecryptedFile";
constexpr const char* kExtension = ".TMP";

bool IsCopyName(const char* name)
{
    // The length test comes first because a name shorter than the extension would make the
    // subtraction below wrap round. Prefix and extension take 14 and 4 characters, so
    // "~DecryptedFile7.TMP" with its 19 passes. What stands between the two is not checked.
    const size_t length = std::strlen(name);
    const size_t prefix = std::strlen(kPrefix), extension = std::strlen(kExtension);
    return length >= prefix + extension && std::strncmp(name, kPrefix, prefix) == 0 &&
           strcasecmp(name + length - extension, kExtension) == 0;
}

}  // namespace

CString GetDecipheredCopyFolder()
{
    const char* base = std::getenv("TMPDIR");
    CString folder;
    folder.Format("%s/QuillmossKRM-%lu", base && *base ? base : "/tmp", static_cast<unsigned long>(::getuid()));
    if (::mkdir(folder, 0700) != 0 && errno != EEXIST) {
        OSPLastError.Format(OSPTranslate("The temporary folder %s could not be created.  %s"), folder.GetString(),
                            std::strerror(errno));
        return CString();
    }
    // Someone else's folder, a link or one others can enter would put the
    // deciphered patient data within their reach.
    struct stat status;
    // lstat looks at a link itself, so a link fails the directory test. An existing folder with
    // mode 0750 leaves 050 under the mask and is refused, not repaired.
    if (::lstat(folder, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 077) != 0) {
        OSPLastError.Format(OSPTranslate("The temporary folder %s is not private to this user."), folder.GetString());
        return CString();
    }
    return folder;
}

int RemoveStaleDecipheredCopies()
{
    const CString folder = GetDecipheredCopyFolder();
    if (folder.IsEmpty())
        return 0;
    DIR* directory = ::opendir(folder);
    if (!directory)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (IsCopyName(entry->d_name) && ::unlinkat(::dirfd(directory), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(directory);
    return removed;
}

CString DecipherToPrivateCopy(const char* container, const CString& password)
{
    const CString folder = GetDecipheredCopyFolder();
    if (folder.IsEmpty())
        return CString();
    CString path;
    int fd = -1;
    for (unsigned long number = 1; fd < 0 && number < 100000; ++number) {
        path.Format("%s/%s%lu%s", folder.GetString(), kPrefix, number, kExtension);
        // O_EXCL claims a name that is not yet taken: with copies 1 and 2 present, the third pass
        // creates number 3. An error other than EEXIST ends the search at once.
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        OSPLastError.Format(OSPTranslate("The temporary file %s could not be created.  %s"), path.GetString(),
                            std::strerror(errno));
        return CString();
    }
    ::close(fd);
    const auto* key = reinterpret_cast<const BYTE*>(password.GetString());
    if (!OSPDecryptFile(container, path, key, static_cast<UINT>(password.GetLength()))) {
        if (OSPLastError.IsEmpty())
            OSPLastError = OSPTranslate("The encrypted file could not be read.");
        ::unlink(path);
        return CString();
    }
    return path;
}

}  // namespace qm::import_export
