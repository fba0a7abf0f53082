// The audit packets not yet sent, in the order recorded, mirrored in a cache
// file so that they survive a restart. An entry leaves only once its bytes
// were written to the server (RemoveFirst), and the cache is rewritten each
// time the queue changes, so a sent packet is never sent again after a
// restart and an unsent one is never lost. An entry added while the file
// matches the queue is appended to it; every other change rewrites it.
//
// Cache file: the utility file header (0xD4E6123A, 0x46F89123, version 1),
// then per entry a signed 32-bit length L and L bytes; mode 0600, because
// its packets name patients.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/afx.h"

class CAuditTrailSendQueue {
public:
    static constexpr DWORD kIdentifierFirst = 0xD4E6123A;
    static constexpr DWORD kIdentifierSecond = 0x46F89123;
    static constexpr LONG kVersion = 1;

    // "<data root>/Bin/<computer>_AuditTrailCache.DAT".
    static CString GetCacheFileName();

    // The file the queue mirrors (GetCacheFileName unless set).
    void SetCachePath(const char* path);
    CString GetCachePath() const;

    // Empties the queue and loads the cache: TRUE with an empty queue when
    // there is no file; FALSE (the queue empty, a warning shown unless
    // quiet) for a file of another kind. Entries up to the first damaged
    // one (a length outside 817..OCP_MAX_PACKET_LENGTH, or cut short) load.
    BOOL ReadCache(BOOL quiet = FALSE);
    BOOL Add(const BYTE* data, DWORD length);
    void Clear();
    // A copy of the first entry's bytes; FALSE when the queue is empty.
    BOOL PeekFirst(std::vector<BYTE>& packet);
    // Removes the first entry and rewrites the cache.
    BOOL RemoveFirst();
    int GetCount();

private:
    BOOL WriteCacheLocked();
    BOOL AppendCacheLocked(const std::vector<BYTE>& entry);

    std::mutex m_mutex;
    std::deque<std::vector<BYTE>> m_entries;
    CString m_path;
    bool m_cacheInStep = false;  // the file holds exactly the entries in memory
};

// The program's queue.
extern CAuditTrailSendQueue theAuditTrailSendQueue;
