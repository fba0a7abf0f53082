// Win32 error numbers, the thread's last error, and the errno -> Win32 table.
#pragma once

#include <string>

#include "platform/win_types.h"

// Gives Linux code the Win32 vocabulary for failures: fixed error numbers, wait results and a
// last-error value held per thread. A failing system call's errno goes through
// SetLastErrorFromErrno, which stores the matching Win32 number for the thread and returns it;
// GetLastError reads it back and FormatSystemMessage turns a number into text. The numbers are the
// Windows ones, so they must keep their values. ERROR_INVALID_WINDOW_HANDLE is defined in
// win_messages.h instead.
constexpr DWORD ERROR_SUCCESS = 0;
// Same value as ERROR_SUCCESS, so a switch can list only one of the two as a case label.
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
// Distinct from ERROR_NOT_ENOUGH_MEMORY (8); a test for memory failure that names one number does
// not match the other.
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_CURRENT_DIRECTORY = 16;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_CRC = 23;
constexpr DWORD ERROR_SEEK = 25;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_NETWORK_BUSY = 54;
constexpr DWORD ERROR_DEV_NOT_EXIST = 55;
constexpr DWORD ERROR_BAD_NET_NAME = 67;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_CANNOT_MAKE = 82;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_OPEN_FAILED = 110;
// GetComputerName reports a short buffer with this number but GetUserName with
// ERROR_INSUFFICIENT_BUFFER (122), so a grow-and-retry loop has to test for the one its call uses.
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
// Can accompany success: SharedMemoryRegion::Create and CreateEvent leave it when they open an
// existing object, so the result tells whether the call worked and this number only whether the
// object is new.
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_NO_DATA = 232;
constexpr DWORD ERROR_MORE_DATA = 234;
// A wait result as well as an error number, which is why it stands here and not with the other
// wait results below. ERROR_SEM_TIMEOUT (121) and ERROR_TIMEOUT (1460) are different values.
constexpr DWORD WAIT_TIMEOUT = 258;
// Equal to STILL_ACTIVE (259) in sync.h; only the call that produced the number tells which is
// meant.
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_IO_INCOMPLETE = 996;
constexpr DWORD ERROR_IO_PENDING = 997;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_FILE_INVALID = 1006;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_CONNECTION_REFUSED = 1225;
constexpr DWORD ERROR_CONNECTION_ABORTED = 1236;
constexpr DWORD ERROR_RETRY = 1237;
constexpr DWORD ERROR_NETWORK_UNREACHABLE = 1231;
constexpr DWORD ERROR_HOST_UNREACHABLE = 1232;
constexpr DWORD ERROR_INVALID_STATE = 5023;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_NOT_A_REPARSE_POINT = 4390;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
constexpr DWORD ERROR_LOGON_FAILURE = 1326;
constexpr DWORD ERROR_BAD_FORMAT = 11;
// An error number, not what a wait returns for an abandoned mutex; that is WAIT_ABANDONED (0x80).
constexpr DWORD ERROR_ABANDONED_WAIT_0 = 735;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_ARITHMETIC_OVERFLOW = 534;
constexpr DWORD ERROR_PIPE_BUSY = 231;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_DISK_QUOTA_EXCEEDED = 1295;
constexpr DWORD ERROR_TOO_MANY_LINKS = 1142;
constexpr DWORD ERROR_DELETE_PENDING = 303;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Results of the wait functions.
constexpr DWORD WAIT_OBJECT_0 = 0;
// Lies above every wait-any index: with 64 handles the highest result is WAIT_OBJECT_0 + 63 =
// 0x3F, so the ranges cannot overlap.
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
// As an unsigned value it is never below zero; compare with it by equality before using a wait
// result as an index.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// The calling thread's last error (GetLastError/SetLastError semantics).
DWORD GetLastError();
// Overwrites the thread's previous value, so a caller that needs an earlier error must read it
// before making calls that may set another.
void SetLastError(DWORD error);

namespace qm::platform {

// Win32 error number for an errno value, as Windows would report the same failure.
DWORD Win32ErrorFromErrno(int err);

// Sets the thread's last error from errno and returns the Win32 number.
DWORD SetLastErrorFromErrno(int err);

// The English system message for a Win32 error number, as FormatMessage gives it
// (ending with a full stop and CR LF); "Unknown error (0x....)." for unlisted numbers.
std::string FormatSystemMessage(DWORD error);

}  // namespace qm::platform
