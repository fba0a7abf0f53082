/*
 * Keeps a last-error code for each thread and translates between errno values, Win32 codes and
 * message texts. Code that fails in a POSIX call passes its errno to SetLastErrorFromErrno, which
 * maps it through kErrnoTable and stores the result for GetLastError. FormatSystemMessage turns a
 * code into text through kMessages. Both tables are constant and searched from the top, with a
 * fallback when no row matches, so a lookup always gives an answer.
 */
#include "platform/win_error.h"

#include <cerrno>
#include <cstdio>

namespace {
// Each thread has its own copy, starting at ERROR_SUCCESS, so a failure in one thread cannot
// overwrite the code another is about to read. A code set on a worker thread is therefore not
// visible elsewhere and has to be handed over explicitly.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// One row of the errno mapping. Several errno values may share a Win32 code, as EPERM and EACCES
// both give ERROR_ACCESS_DENIED, so the original errno cannot be recovered from the stored code.
// On Linux EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, so those names are served by
// the rows already present.
struct ErrnoEntry {
    // The search key. If a value appeared twice, the upper row would win and the lower one would
    // never be reached.
    int err;
    DWORD win32;
};

// The mapping follows what the Windows run-time library does in reverse
// (_dosmaperr), extended with the network and system errors POSIX reports.
constexpr ErrnoEntry kErrnoTable[] = {
    {0, ERROR_SUCCESS},
    {EPERM, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ESRCH, ERROR_NOT_FOUND},
    {EINTR, ERROR_OPERATION_ABORTED},
    {EIO, ERROR_GEN_FAILURE},
    {ENXIO, ERROR_DEV_NOT_EXIST},
    {E2BIG, ERROR_INVALID_PARAMETER},
    {ENOEXEC, ERROR_BAD_EXE_FORMAT},
    {EBADF, ERROR_INVALID_HANDLE},
    {ECHILD, ERROR_NOT_FOUND},
    {EAGAIN, ERROR_RETRY},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EACCES, ERROR_ACCESS_DENIED},
    {EFAULT, ERROR_NOACCESS},
    {EBUSY, ERROR_BUSY},
    {EEXIST, ERROR_FILE_EXISTS},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENODEV, ERROR_DEV_NOT_EXIST},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EFBIG, ERROR_DISK_FULL},
    {ENOSPC, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK},
    {EROFS, ERROR_WRITE_PROTECT},
    {EMLINK, ERROR_TOO_MANY_LINKS},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ERANGE, ERROR_ARITHMETIC_OVERFLOW},
    {EDEADLK, ERROR_LOCK_VIOLATION},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOLCK, ERROR_LOCK_VIOLATION},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ELOOP, ERROR_BAD_PATHNAME},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {ECONNREFUSED, ERROR_CONNECTION_REFUSED},
    {ECONNABORTED, ERROR_CONNECTION_ABORTED},
    {ECONNRESET, ERROR_CONNECTION_ABORTED},
    {ENETUNREACH, ERROR_NETWORK_UNREACHABLE},
    {EHOSTUNREACH, ERROR_HOST_UNREACHABLE},
    {ECANCELED, ERROR_CANCELLED},
    {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
    {EOVERFLOW, ERROR_ARITHMETIC_OVERFLOW},
};

// One row of the message table. The text points to a string literal, so it needs no freeing and
// stays valid for the whole run.
struct MessageEntry {
    DWORD win32;
    // Held without a line ending, because FormatSystemMessage appends one; a text that brought its
    // own would end up with two.
    const char* text;
};

// Every code that kErrnoTable can yield has a row here, as does the ERROR_GEN_FAILURE fallback, so
// an error that began as an errno gets a readable text. A new target code in that table needs a
// row here too, or it will be shown as an unknown error. Order has no meaning as long as each code
// appears once.
constexpr MessageEntry kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_CRC, "Data error (cyclic redundancy check)."},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_DEV_NOT_EXIST, "The specified network resource or device is no longer available."},
    {ERROR_BAD_NET_NAME, "The network name cannot be found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid application."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_DELETE_PENDING, "The file cannot be opened because it is in the process of being deleted."},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
    {ERROR_ARITHMETIC_OVERFLOW, "Arithmetic result exceeded 32 bits."},
    {ERROR_ABANDONED_WAIT_0, "The wait completed because a mutex was abandoned."},
    {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_IO_INCOMPLETE, "Overlapped I/O event is not in a signaled state."},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_FILE_INVALID, "The volume for a file has been externally altered so that the opened file is no longer valid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed."},
    {ERROR_TOO_MANY_LINKS, "An attempt was made to create more links on a file than the file system supports."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_CONNECTION_REFUSED, "The remote computer refused the network connection."},
    {ERROR_NETWORK_UNREACHABLE, "The network location cannot be reached."},
    {ERROR_HOST_UNREACHABLE, "The remote system is not reachable by the transport."},
    {ERROR_CONNECTION_ABORTED, "The network connection was aborted by the local system."},
    {ERROR_RETRY, "The operation could not be completed. A retry should be performed."},
    {ERROR_DISK_QUOTA_EXCEEDED, "Insufficient quota to complete the requested service."},
    {ERROR_PRIVILEGE_NOT_HELD, "A required privilege is not held by the client."},
    {ERROR_LOGON_FAILURE, "The user name or password is incorrect."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_NOT_A_REPARSE_POINT, "The file or directory is not a reparse point."},
    {ERROR_INVALID_STATE, "The group or resource is not in the correct state to perform the requested operation."},
};
}  // namespace

// Reading does not reset the code. It stays until the same thread stores another, so it is
// meaningful just after a call that reported failure.
DWORD GetLastError() { return t_lastError; }

// Replaces the thread's code unconditionally. Code that cleans up after a failure can read the
// code first and store it again afterwards, as TrashInto does.
void SetLastError(DWORD error) { t_lastError = error; }

namespace qm::platform {

// A pure lookup that leaves the thread's last error alone, for callers such as LoadBlock that
// return the code instead of storing it. ENOENT gives ERROR_FILE_NOT_FOUND, and 0 gives
// ERROR_SUCCESS through its own row.
DWORD Win32ErrorFromErrno(int err)
{
    for (const auto& e : kErrnoTable)
        if (e.err == err)
            return e.win32;
    // An errno without a row still has to come out as a failure, so the fallback is a general
    // error and never ERROR_SUCCESS.
    return ERROR_GEN_FAILURE;
}

// Takes the errno as an argument, so the caller decides when it is read; that should be before any
// other call can change it. Passing 0 stores ERROR_SUCCESS and so clears the previous code.
DWORD SetLastErrorFromErrno(int err)
{
    const DWORD w = Win32ErrorFromErrno(err);
    t_lastError = w;
    // Returned as well as stored, so a caller can use the code without a second call to
    // GetLastError.
    return w;
}

// Takes the code as an argument and does not consult the thread's last error. The text ends in
// "\r\n" whether or not the code is known, so a caller that puts it inside a sentence has to trim
// it.
std::string FormatSystemMessage(DWORD error)
{
    for (const auto& m : kMessages)
        if (m.win32 == error)
            return std::string(m.text) + "\r\n";
    // The longest result is 29 characters plus the terminator, well within 64. Code 50000, for
    // example, gives "Unknown error (0x0000C350)." and the line ending.
    char buf[64];
    std::snprintf(buf, sizeof buf, "Unknown error (0x%08X).\r\n", static_cast<unsigned>(error));
    // Converted to a std::string on return, so the caller does not depend on the local array.
    return buf;
}

}  // namespace qm::platform
