// The rules every new password must meet, kept in a 36-byte file beside the
// users database (the file header, then the five fields, little-endian).
#pragma once

#include <cstdint>

#include "platform/afx.h"

constexpr uint64_t KRM_PWREQ_BLANK_ALLOWED = 0x1;
constexpr uint64_t KRM_PWREQ_MINIMUM_LENGTH = 0x2;
constexpr uint64_t KRM_PWREQ_UPPER_CASE = 0x4;
constexpr uint64_t KRM_PWREQ_LOWER_CASE = 0x8;
constexpr uint64_t KRM_PWREQ_DIGIT = 0x10;
constexpr uint64_t KRM_PWREQ_SYMBOL = 0x20;
constexpr uint64_t KRM_PWREQ_EXPIRES = 0x40;
constexpr uint64_t KRM_PWREQ_HISTORY = 0x80;
constexpr uint64_t KRM_PWREQ_LOCK_OUT = 0x100;

class CKRMPasswordRequirements {
public:
    static constexpr DWORD kIdentifierFirst = 0x23475639;
    static constexpr DWORD kIdentifierSecond = 0x83947569;
    static constexpr LONG kVersion = 1;
    static constexpr size_t kFileSize = 36;
    static constexpr uint32_t kMaximumHistory = 20;

    void SetDefault();
    void SetLow();
    void SetMedium(uint32_t minimumLength);
    void SetHigh(uint32_t minimumLength, int32_t expiryDays, uint32_t historyCount, uint32_t maximumAttempts);

    // FALSE with "Unable to read password requirements" (or the header's
    // message); the fields are then unchanged.
    BOOL Load(const char* path);
    // FALSE with "Unable to write password requirements".
    BOOL Save(const char* path) const;

    uint64_t m_flags = KRM_PWREQ_BLANK_ALLOWED;
    uint32_t m_minimumLength = 0;
    int32_t m_expiryDays = 0;
    uint32_t m_historyCount = 0;
    uint32_t m_maximumAttempts = 0;
};
