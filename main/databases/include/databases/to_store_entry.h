// The to-store queue's 136-byte record: one pair of image and server. The
// failed-store queue's record begins with it.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct _KRMToStoreEntry {
    uint32_t reserved1;  // written 0
    uint16_t reserved2;  // written 0
    uint16_t submissionAttempts;
    char sopInstanceUid[64];
    // The server definition's name; "No Applicable Server" when none took
    // the image; empty for every forwarding server ("<All>").
    char serverNickname[64];
};
#pragma pack(pop)
static_assert(sizeof(_KRMToStoreEntry) == 136);
static_assert(offsetof(_KRMToStoreEntry, submissionAttempts) == 6);
static_assert(offsetof(_KRMToStoreEntry, sopInstanceUid) == 8);
static_assert(offsetof(_KRMToStoreEntry, serverNickname) == 72);
