// Names of the user, the computer and a remote client.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace qm::platform {

// The effective user's login name: the password database, else $USER or
// $LOGNAME; empty when none is known.
std::string UserName();
// The computer's name: the host name up to its first dot; empty on failure.
std::string ComputerName();
// The remote client of this session, empty when the session is local:
// $REMOTE_HOST, else the client address of $SSH_CLIENT or $SSH_CONNECTION.
std::string RemoteClientName();

}  // namespace qm::platform

constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
constexpr DWORD UNLEN = 256;

// Windows size rules: size holds the buffer's size in bytes on entry. On
// success it receives the length without terminator (GetComputerName) or with
// it (GetUserName), as on Windows. When the buffer is too small the result is
// FALSE, the last error ERROR_INSUFFICIENT_BUFFER (GetUserName) or
// ERROR_BUFFER_OVERFLOW (GetComputerName), and size the size needed.
BOOL GetUserName(char* buffer, DWORD* size);
BOOL GetComputerName(char* buffer, DWORD* size);
