// Win32 and Windows Sockets error numbers that socket code reports, and the
// table that turns errno values and Asio errors into them (the HL7 listener
// and the shared library's networking share it).
#pragma once

#include <cstdint>
#include <system_error>

namespace qm::platform::winsock {

enum : int32_t {
    kErrorSuccess = 0,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorInvalidData = 13,
    kErrorGenFailure = 31,
    kErrorInvalidParameter = 87,
    kErrorOperationAborted = 995,
    kWsaInterrupted = 10004,
    kWsaBadHandle = 10009,
    kWsaAccessDenied = 10013,
    kWsaFault = 10014,
    kWsaInvalidArgument = 10022,
    kWsaTooManySockets = 10024,
    kWsaWouldBlock = 10035,
    kWsaInProgress = 10036,
    kWsaAlready = 10037,
    kWsaNotSocket = 10038,
    kWsaMessageSize = 10040,
    kWsaProtocolOption = 10042,
    kWsaProtocolNotSupported = 10043,
    kWsaOperationNotSupported = 10045,
    kWsaAddressFamilyNotSupported = 10047,
    kWsaAddressInUse = 10048,
    kWsaAddressNotAvailable = 10049,
    kWsaNetworkDown = 10050,
    kWsaNetworkUnreachable = 10051,
    kWsaNetworkReset = 10052,
    kWsaConnectionAborted = 10053,
    kWsaConnectionReset = 10054,
    kWsaNoBufferSpace = 10055,
    kWsaIsConnected = 10056,
    kWsaNotConnected = 10057,
    kWsaShutdown = 10058,
    kWsaTimedOut = 10060,
    kWsaConnectionRefused = 10061,
    kWsaHostUnreachable = 10065,
    kWsaNotInitialised = 10093,
    kWsaDisconnected = 10101,  // WSAEDISCON: the peer closed the connection gracefully
};

// errno value -> Windows Sockets (or Win32) code; unknown values give 31.
int32_t WinSockErrorFromErrno(int err);

// Asio / system error -> code; end of stream counts as a reset connection.
int32_t WinSockErrorFrom(const std::error_code& error);

}  // namespace qm::platform::winsock
