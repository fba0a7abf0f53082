/*
 * Turns socket errors as POSIX and Asio report them into the numbers WinSock callers expect.
 * WinSockErrorFrom is the entry for std::error_code: it settles success, end of stream and
 * cancellation itself, then passes the value of system and generic errors to
 * WinSockErrorFromErrno. That function searches a constant table and has no other state, so calls
 * need no order.
 */
#include "platform/winsock_error.h"

#include <asio/error.hpp>
#include <cerrno>

namespace qm::platform::winsock {

namespace {

struct ErrnoEntry {
    int err;
    int32_t code;
};

// The search takes the first row whose errno matches, so two rows with the same number do no harm.
// On Linux EAGAIN equals EWOULDBLOCK, and both rows carry the same code; a switch with both labels
// would not compile there.
constexpr ErrnoEntry kErrnoTable[] = {
    {EINTR, kWsaInterrupted},
    {EBADF, kWsaBadHandle},
    {EACCES, kWsaAccessDenied},
    {EPERM, kWsaAccessDenied},
    {EFAULT, kWsaFault},
    {EINVAL, kWsaInvalidArgument},
    {EMFILE, kWsaTooManySockets},
    {ENFILE, kWsaTooManySockets},
    {EWOULDBLOCK, kWsaWouldBlock},
    {EINPROGRESS, kWsaInProgress},
    {EALREADY, kWsaAlready},
    {ENOTSOCK, kWsaNotSocket},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, kWsaMessageSize},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, kWsaProtocolOption},
    {EPROTONOSUPPORT, kWsaProtocolNotSupported},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, kWsaOperationNotSupported},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, kWsaAddressFamilyNotSupported},
    {EADDRINUSE, kWsaAddressInUse},
    {EADDRNOTAVAIL, kWsaAddressNotAvailable},
    {ENETDOWN, kWsaNetworkDown},
    {ENETUNREACH, kWsaNetworkUnreachable},
    {ENETRESET, kWsaNetworkReset},
    {ECONNABORTED, kWsaConnectionAborted},
    {ECONNRESET, kWsaConnectionReset},
    {EPIPE, kWsaConnectionReset},
    {ENOBUFS, kWsaNoBufferSpace},
    {EISCONN, kWsaIsConnected},
    {ENOTCONN, kWsaNotConnected},
    {ESHUTDOWN, kWsaShutdown},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, kWsaTimedOut},
    {ECONNREFUSED, kWsaConnectionRefused},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, kWsaHostUnreachable},
    {ENOTEMPTY, 10066},
    {EUSERS, 10068},
    {EDQUOT, 10069},
    {ESTALE, 10070},
    {EREMOTE, 10071},
    {ECANCELED, kErrorOperationAborted},
    {ENOMEM, kErrorNotEnoughMemory},
    {EAGAIN, kWsaWouldBlock},
};

}  // namespace

// An errno without a row becomes kErrorGenFailure, so a non-zero input is not reported as success.
int32_t WinSockErrorFromErrno(int err) {
    if (err == 0) return kErrorSuccess;
    for (const ErrnoEntry& entry : kErrnoTable)
        if (entry.err == err) return entry.code;
    return kErrorGenFailure;
}

int32_t WinSockErrorFrom(const std::error_code& error) {
    if (!error) return kErrorSuccess;
    // Asio keeps eof in a category of its own, so without this test an orderly close by the peer
    // would end as kErrorGenFailure.
    if (error == asio::error::eof) return kWsaConnectionReset;
    if (error == asio::error::operation_aborted) return kErrorOperationAborted;
    // Asio reports socket errors in its own system category, holding errno values.
    if (error.category() == asio::system_category() || error.category() == std::system_category() ||
        error.category() == std::generic_category())
        return WinSockErrorFromErrno(error.value());
    // Errors from other categories, such as Asio's resolver errors, end here because their values
    // are not errno numbers and must not be looked up as such.
    return kErrorGenFailure;
}

}  // namespace qm::platform::winsock
