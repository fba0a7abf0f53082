// The user account record of the users database: the stored entry (3384
// bytes, enciphered as a whole on disk) and the in-memory record (the
// 8-byte prefix of every database, then the entry).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct _OUPWDUserPasswordEntry {
    uint64_t flags;
    char userId[128];
    char userName[128];
    char password[128];
    double created;
    double passwordChanged;
    double lastLogin;
    uint32_t failedLogins;
    char history[20][128];
    uint8_t alignment[4];
    uint64_t permissions[4];
    uint8_t reserved[368];
};

struct _OUPWDUserPasswordRecord {
    int32_t recordNumber;
    uint32_t reservedPrefix;
    _OUPWDUserPasswordEntry entry;
};
#pragma pack(pop)

static_assert(sizeof(_OUPWDUserPasswordEntry) == 3384);
static_assert(offsetof(_OUPWDUserPasswordEntry, userId) == 8);
static_assert(offsetof(_OUPWDUserPasswordEntry, userName) == 136);
static_assert(offsetof(_OUPWDUserPasswordEntry, password) == 264);
static_assert(offsetof(_OUPWDUserPasswordEntry, created) == 392);
static_assert(offsetof(_OUPWDUserPasswordEntry, passwordChanged) == 400);
static_assert(offsetof(_OUPWDUserPasswordEntry, lastLogin) == 408);
static_assert(offsetof(_OUPWDUserPasswordEntry, failedLogins) == 416);
static_assert(offsetof(_OUPWDUserPasswordEntry, history) == 420);
static_assert(offsetof(_OUPWDUserPasswordEntry, alignment) == 2980);
static_assert(offsetof(_OUPWDUserPasswordEntry, permissions) == 2984);
static_assert(offsetof(_OUPWDUserPasswordEntry, reserved) == 3016);
static_assert(sizeof(_OUPWDUserPasswordRecord) == 3392);

// Account flags.
constexpr uint64_t KRM_USER_DEFAULT_ACCOUNT = 0x1;
constexpr uint64_t KRM_USER_ADMINISTRATOR = 0x2;
constexpr uint64_t KRM_USER_MUST_CHANGE_PASSWORD = 0x4;
constexpr uint64_t KRM_USER_DISABLED = 0x8;
constexpr uint64_t KRM_USER_KNOWN_FLAGS = 0xF;
