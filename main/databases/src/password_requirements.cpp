/*
 * Holds a set of password rules, offers presets for them, and keeps them in a small binary file.
 * Load and Save share one layout of fixed offsets with the low byte first, so a change to one
 * needs the same change in the other. Load sets the members only after every check has passed, so
 * a failed load leaves the earlier rules in force.
 */
#include "databases/password_requirements.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "utility/file_header.h"
#include "utility/translator.h"

namespace {

// Shifting makes the result independent of the machine's byte order: 0x1BE in four bytes is BE 01
// 00 00.
void PutLittleEndian(unsigned char* bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t GetLittleEndian(const unsigned char* bytes, int width)
{
    uint64_t value = 0;
    // Runs from the last byte to the first, because the last one is the most significant.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

void CKRMPasswordRequirements::SetDefault()
{
    m_flags = KRM_PWREQ_BLANK_ALLOWED;
    m_minimumLength = 0;
    m_expiryDays = 0;
    m_historyCount = 0;
    m_maximumAttempts = 0;
}

// The low level is the same as the default.
void CKRMPasswordRequirements::SetLow()
{
    SetDefault();
}

void CKRMPasswordRequirements::SetMedium(uint32_t minimumLength)
{
    // Resets expiry, history and attempts to 0, so nothing remains from an earlier high setting.
    SetDefault();
    m_flags = 0x1E;
    m_minimumLength = minimumLength;
}

// Assigns all five members, so it needs no reset first.
void CKRMPasswordRequirements::SetHigh(uint32_t minimumLength, int32_t expiryDays, uint32_t historyCount,
                                       uint32_t maximumAttempts)
{
    m_flags = 0x1BE;
    m_minimumLength = minimumLength;
    m_expiryDays = expiryDays;
    m_historyCount = historyCount;
    m_maximumAttempts = maximumAttempts;
}

BOOL CKRMPasswordRequirements::Load(const char* path)
{
    unsigned char bytes[kFileSize + 1];
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        OSPSetLastErrorFormatted("Unable to read password requirements");
        return FALSE;
    }
    const size_t got = std::fread(bytes, 1, sizeof(bytes), file);
    std::fclose(file);
    // The identifier takes 8 bytes and the version 4. The header is checked before the full
    // length, so a short file of another kind or version is reported as a header fault and not as
    // a read failure.
    if (got < 12) {
        OSPSetLastErrorFormatted("Unable to read password requirements");
        return FALSE;
    }
    // Save writes two 4-byte parts; read as one number, the first part is the low half.
    const ULONGLONG identifier = GetLittleEndian(bytes, 8);
    const LONG version = static_cast<LONG>(GetLittleEndian(bytes + 8, 4));
    const OSPFileHeaderFault fault =
        OSPCheckFileHeaderFields(identifier, version, kIdentifierFirst, kIdentifierSecond, kVersion);
    if (fault != OSPFileHeaderFault::None) {
        OSPReportFileHeaderFault(fault, version);
        return FALSE;
    }
    if (got < kFileSize) {
        OSPSetLastErrorFormatted("Unable to read password requirements");
        return FALSE;
    }
    // The fields follow the 12-byte header without gaps, at 12, 20, 24, 28 and 32, and the last
    // ends at byte 36.
    m_flags = GetLittleEndian(bytes + 12, 8);
    m_minimumLength = static_cast<uint32_t>(GetLittleEndian(bytes + 20, 4));
    m_expiryDays = static_cast<int32_t>(GetLittleEndian(bytes + 24, 4));
    m_historyCount = static_cast<uint32_t>(GetLittleEndian(bytes + 28, 4));
    m_maximumAttempts = static_cast<uint32_t>(GetLittleEndian(bytes + 32, 4));
    return TRUE;
}

BOOL CKRMPasswordRequirements::Save(const char* path) const
{
    unsigned char bytes[kFileSize];
    PutLittleEndian(bytes, kIdentifierFirst, 4);
    PutLittleEndian(bytes + 4, kIdentifierSecond, 4);
    PutLittleEndian(bytes + 8, static_cast<uint32_t>(kVersion), 4);
    PutLittleEndian(bytes + 12, m_flags, 8);
    PutLittleEndian(bytes + 20, m_minimumLength, 4);
    // The signed value passes through an unsigned one: -1 is stored as FF FF FF FF, and the cast
    // in Load gives -1 again.
    PutLittleEndian(bytes + 24, static_cast<uint32_t>(m_expiryDays), 4);
    PutLittleEndian(bytes + 28, m_historyCount, 4);
    PutLittleEndian(bytes + 32, m_maximumAttempts, 4);
    // Cleared so that an older error is not reported as the reason. A null path sets none and gets
    // the message without a reason.
    errno = 0;
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    bool ok = file != nullptr && std::fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    // Closing flushes buffered data, so a failure here is a failed write. It stands first in the
    // condition so that the file is closed even after a short write.
    if (file != nullptr)
        ok = std::fclose(file) == 0 && ok;
    // The system's reason goes with the message, so that whoever reports the
    // failure can say why (a read-only folder, a full disk).
    const int reason = errno;
    if (!ok && reason != 0)
        OSPSetLastErrorFormatted("Unable to write password requirements (%s)", std::strerror(reason));
    else if (!ok)
        OSPSetLastErrorFormatted("Unable to write password requirements");
    return ok ? TRUE : FALSE;
}
