// Identifying the computer on the network: the first adapter's hardware
// address as a number (for locally made identifiers), the adapters'
// descriptions, local IPv4 addresses, and the three ways a configured local
// address can be written (an adapter description, a pattern such as
// "192.168.?.?", or a plain address or host name).
//
// The "network cards" are the system's adapters: the service name of a card
// is the interface name, its description the interface's alias or name.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// The process-wide local address record: the resolved primary address and
// its port, which outgoing sockets bind to on a computer with several
// networks (empty: the system chooses); UI thread.
struct OSPAddressSpecification {
    CString address;
    WORD port = 0;
};
OSPAddressSpecification& OSPGetLocalAddressSpecification();
// Stores the port, or 0 when it is above 65535.
void OSPSetPortNumber(OSPAddressSpecification& specification, DWORD port);

// The first adapter's non-zero hardware address, its eight bytes read
// big-endian (a six-byte address is followed by two zero bytes); 0 when none
// has one or the adapter list cannot be read.
uint64_t OSPGetAdapterHardwareAddress();
// Clears the array, then appends service name and description of every card.
BOOL OSPGetNetworkCards(CStringArray& cards);
// The descriptions of the adapters in list order; returns their count, 0
// when the cards cannot be read, -1 when the adapter list cannot be read.
int OSPGetAdapterDescriptions(CStringArray& descriptions);
// The first IPv4 address and mask of the adapter with that description
// (ignoring case); FALSE when there is no such adapter or it has no address.
BOOL OSPGetAdapterIPAddress(const char* description, CString& address, CString& mask);
BOOL OSPIsAdapterDescription(const char* text);

// Four parts separated by "." of which at least one holds "?".
BOOL OSPIsAddressPattern(const char* text);
// TRUE when the pattern part is missing or empty or begins with "*", "?",
// "X" or "x"; else when both are equal ignoring case.
BOOL OSPMatchAddressPart(const char* patternPart, const char* addressPart);
// Both have four parts and each pattern part matches.
BOOL OSPMatchAddressPattern(const char* pattern, const char* address);
// "172.16.4.20" gives "172.?.?.?"; a text without four parts stays as it is.
CString OSPMakeAddressPattern(const char* address);

// Appends the IPv4 addresses the host name resolves to, in the resolver's
// order; FALSE when the name cannot be had or resolved.
BOOL OSPGetLocalAddresses(CStringArray& addresses);
// The first local address that matches the pattern, or empty.
CString OSPFindLocalAddress(const char* pattern);
// An adapter description gives its address, a pattern the matching local
// address (possibly empty), anything else the text trimmed.
CString OSPResolveAddressSpecification(const char* specification);
// Makes the resolved specification and the port (0 above 65535) the
// process's local address record.
void OSPSetPrimaryNetworkAddress(const char* specification, DWORD port);
