// The local copies that View stored only so that retrieved images could be
// shown, and that leaving the patient (and closing the program) deletes
// again. A copy is remembered with what its store left: its database entry
// and the identity of its file. It stays temporary only while nothing
// touches it after that: a copy that anyone rewrote since (labels saved, an
// edit, a correction, another workstation storing it again), that sits in a
// forwarding queue, or that the operator made their own by name (Keep) is
// the clinic's image, and the clean-up leaves it in the database.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "databases/image_entry.h"
#include "platform/afx.h"

class CTemporaryRetrievedImages {
public:
    // The copy just stored for viewing, as the image database holds it now;
    // nothing is remembered of an image the database does not hold.
    void Add(const char* sopInstanceUid);
    // The copy became the operator's: never deleted as a temporary one.
    void Keep(const char* sopInstanceUid);
    // Every copy kept ("Save and keep retrieved images in the local database").
    void KeepAll() { m_copies.clear(); }
    BOOL Contains(const char* sopInstanceUid) const;
    // Deletes from the image database every remembered copy that is still
    // what View stored, and forgets every copy (deleted or not).
    void DeleteUntouched();

private:
    struct StoredCopy {
        _KRMImageRecord record{};
        // The file as the store left it: a rewrite puts a new file in its
        // place (another inode) or changes its size or modification time.
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modified = 0;  // nanoseconds
    };
    static BOOL ReadCopy(const std::string& uid, StoredCopy& copy);
    static BOOL IsUntouched(const std::string& uid, const StoredCopy& stored);

    std::map<std::string, StoredCopy> m_copies;
};
