#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/codepage.h"
#include "platform/win_error.h"
#include "runtime_utils.h"
#include "time_helpers.h"

namespace Vu {

MappedFile* NewMappedFile()
{
    return new MappedFile();
}

MappedFile::~MappedFile()
{
    if (view)
        munmap(view, size);
    if (file >= 0)
        close(file);
}

void MappedFile::Release() noexcept
{
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

namespace {

int OpenFlags(bool writable, int disposition)
{
    int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    switch (disposition) {
    case MappedOpenExisting: break;
    case MappedCreateNew: flags |= O_CREAT | O_EXCL; break;
    case MappedCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    default: flags |= O_CREAT; break;
    }
    return flags;
}

}  // namespace

MappedFileRef OpenMappedFile(std::u16string_view path, uint32_t size, bool writable, int disposition)
{
    // The record closes whatever was opened when a later step fails.
    MappedFileRef record(NewMappedFile());
    record->path.assign(path);
    const std::string nativePath = qm::platform::Utf16ToUtf8(path);
    record->file = open(nativePath.c_str(), OpenFlags(writable, disposition), 0666);
    if (record->file < 0)
        RaiseErrno(errno);
    struct stat info {};
    if (fstat(record->file, &info) != 0)
        RaiseErrno(errno);
    const auto fileSize = static_cast<uint64_t>(info.st_size);
    uint64_t viewSize = size;
    if (size == 0) {
        // The whole file: refused when its size does not fit the record.
        if (fileSize > kLargestWholeFile)
            RaiseWin32(ERROR_FILE_TOO_LARGE);
        viewSize = fileSize;
    } else if (size > fileSize) {
        if (!writable)
            RaiseWin32(ERROR_INVALID_PARAMETER);  // a read-only mapping cannot grow the file
        if (ftruncate(record->file, static_cast<off_t>(size)) != 0)
            RaiseErrno(errno);
    }
    if (viewSize == 0)
        RaiseWin32(ERROR_FILE_INVALID);  // an empty file cannot be mapped
    void* view = mmap(nullptr, static_cast<size_t>(viewSize), PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED,
                      record->file, 0);
    if (view == MAP_FAILED)
        RaiseErrno(errno);
    record->view = view;
    record->size = static_cast<uint32_t>(viewSize);
    return record;
}

}  // namespace Vu
