/*
 * Checks the translation of errno values to Windows error numbers, the separate last error of each
 * thread and the text of system messages.
 */
#include "platform/win_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace qm::platform;

TEST(WinError, ErrnoMapsToWindowsNumbers)
{
    struct Case {
        int err;
        DWORD win32;
    };
    // Zero is a case of its own: no error must map to ERROR_SUCCESS.
    const Case cases[] = {{ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_PATH_NOT_FOUND},
                          {EACCES, ERROR_ACCESS_DENIED},  {EEXIST, ERROR_FILE_EXISTS},
                          {ENOSPC, ERROR_DISK_FULL},      {EBADF, ERROR_INVALID_HANDLE},
                          {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {0, ERROR_SUCCESS}};
    for (const auto& c : cases)
        EXPECT_EQ(Win32ErrorFromErrno(c.err), c.win32) << c.err;
}

TEST(WinError, LastErrorIsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // The new thread starts at ERROR_SUCCESS despite the value set above, and what it sets must
    // not reach the parent. The join comes first, so the final check sees any leak.
    std::thread([] {
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        SetLastErrorFromErrno(ENOENT);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }).join();
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(WinError, SystemMessagesEndLikeFormatMessage)
{
    EXPECT_EQ(FormatSystemMessage(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.\r\n");
    // Unknown numbers are padded to eight hex digits, and the line ending stays.
    EXPECT_EQ(FormatSystemMessage(0x7777), "Unknown error (0x00007777).\r\n");
}
