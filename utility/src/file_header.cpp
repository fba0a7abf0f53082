#include "utility/file_header.h"

#include "utility/last_error.h"
#include "utility/translator.h"

OSPFileHeaderFault OSPCheckFileHeaderFields(ULONGLONG identifier, LONG version, DWORD expectedFirst,
                                            DWORD expectedSecond, LONG highestVersion)
{
    if (OSPFileIdentifierFirst(identifier) != expectedFirst || OSPFileIdentifierSecond(identifier) != expectedSecond)
        return OSPFileHeaderFault::WrongIdentifier;
    // Signed on purpose: a version with the top bit set counts as old, as it always has.
    if (version > highestVersion)
        return OSPFileHeaderFault::UnsupportedVersion;
    return OSPFileHeaderFault::None;
}

void OSPReportFileHeaderFault(OSPFileHeaderFault fault, LONG version)
{
    switch (fault) {
    case OSPFileHeaderFault::None:
        break;
    case OSPFileHeaderFault::IdentifierUnreadable:
        OSPLastError = OSPTranslate("Invalid file specified (unable to read file identifier).");
        break;
    case OSPFileHeaderFault::VersionUnreadable:
        OSPLastError = OSPTranslate("Invalid file specified (unable to read file version).");
        break;
    case OSPFileHeaderFault::WrongIdentifier:
        OSPLastError = OSPTranslate(
            "A invalid file type was specified (the file did not contain the proper file identifier)");
        break;
    case OSPFileHeaderFault::UnsupportedVersion:
        OSPSetLastErrorFormatted("An unsupported version (version = %08lX) was detected in the specified file",
                                 static_cast<unsigned long>(static_cast<DWORD>(version)));
        break;
    case OSPFileHeaderFault::IdentifierUnwritable:
        OSPLastError = OSPTranslate("Unable to write the file identifier.");
        break;
    case OSPFileHeaderFault::VersionUnwritable:
        OSPLastError = OSPTranslate("Unable to write the file version.");
        break;
    }
}
