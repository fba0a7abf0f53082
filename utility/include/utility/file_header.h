// COSPFileHeader: the common 12-byte header at the start of every binary file
// of the system: an 8-byte identifier chosen by the owner of the file kind,
// stored as two 32-bit little-endian halves (the first half is the low half
// of the 64-bit identifier), followed by a signed 32-bit version.
#pragma once

#include "platform/win_types.h"

struct COSPFileHeader {
    DWORD identifierFirst;
    DWORD identifierSecond;
    LONG version;
};
static_assert(sizeof(COSPFileHeader) == 12, "the file header is 12 bytes on disk");

constexpr ULONGLONG OSPMakeFileIdentifier(DWORD first, DWORD second)
{
    return static_cast<ULONGLONG>(first) | (static_cast<ULONGLONG>(second) << 32);
}
constexpr DWORD OSPFileIdentifierFirst(ULONGLONG identifier) { return static_cast<DWORD>(identifier); }
constexpr DWORD OSPFileIdentifierSecond(ULONGLONG identifier) { return static_cast<DWORD>(identifier >> 32); }

// What went wrong with a header; every typed file reports it the same way.
enum class OSPFileHeaderFault {
    None,
    IdentifierUnreadable,
    VersionUnreadable,
    WrongIdentifier,
    UnsupportedVersion,
    IdentifierUnwritable,
    VersionUnwritable,
};

// Compares a header read from a file with what its owner expects.
OSPFileHeaderFault OSPCheckFileHeaderFields(ULONGLONG identifier, LONG version, DWORD expectedFirst,
                                            DWORD expectedSecond, LONG highestVersion);

// Puts the translated message of a fault into OSPLastError (nothing for None).
// version is shown for UnsupportedVersion.
void OSPReportFileHeaderFault(OSPFileHeaderFault fault, LONG version = 0);

// The header operations every typed file offers, written once over the file's
// own typed Read and Write (so each file class keeps its byte handling).
template <class TypedFile>
BOOL OSPReadFileHeaderFrom(TypedFile& file, ULONGLONG& identifier, LONG& version)
{
    if (!file.Read(identifier)) {
        OSPReportFileHeaderFault(OSPFileHeaderFault::IdentifierUnreadable);
        return FALSE;
    }
    if (!file.Read(version)) {
        OSPReportFileHeaderFault(OSPFileHeaderFault::VersionUnreadable);
        return FALSE;
    }
    return TRUE;
}

template <class TypedFile>
BOOL OSPWriteFileHeaderTo(TypedFile& file, DWORD first, DWORD second, LONG version)
{
    if (!file.Write(OSPMakeFileIdentifier(first, second))) {
        OSPReportFileHeaderFault(OSPFileHeaderFault::IdentifierUnwritable);
        return FALSE;
    }
    if (!file.Write(version)) {
        OSPReportFileHeaderFault(OSPFileHeaderFault::VersionUnwritable);
        return FALSE;
    }
    return TRUE;
}

// Reads through the file's (virtual) ReadFileHeader, then judges the fields.
template <class TypedFile>
BOOL OSPCheckFileHeaderOf(TypedFile& file, DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                          ULONGLONG& identifier, LONG& version)
{
    if (!file.ReadFileHeader(identifier, version))
        return FALSE;
    const OSPFileHeaderFault fault =
        OSPCheckFileHeaderFields(identifier, version, expectedFirst, expectedSecond, highestVersion);
    OSPReportFileHeaderFault(fault, version);
    return fault == OSPFileHeaderFault::None;
}

// The Ex form: on failure firstFound tells which kind of file it was.
template <class TypedFile>
BOOL OSPCheckFileHeaderExOf(TypedFile& file, DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                            DWORD& firstFound, LONG& version)
{
    ULONGLONG identifier = OSPMakeFileIdentifier(expectedFirst, expectedSecond);
    const BOOL result = file.CheckFileHeader(expectedFirst, expectedSecond, highestVersion, identifier, version);
    firstFound = OSPFileIdentifierFirst(identifier);
    return result;
}
