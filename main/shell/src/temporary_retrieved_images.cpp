/*
 * Tracks retrieved images that are to be deleted later, unless something has changed or claimed
 * them in the meantime. Add takes a snapshot of the database record and the file, Keep drops it,
 * and DeleteUntouched compares each snapshot with the present state before it deletes the image.
 */
#include "shell/temporary_retrieved_images.h"

#include <sys/stat.h>

#include <cstring>

#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/to_store_queue.h"

// Fails unless both the record and its file are there. Device and inode identify the file itself,
// so a replacement at the same path can show even when size and time match.
BOOL CTemporaryRetrievedImages::ReadCopy(const std::string& uid, StoredCopy& copy)
{
    if (!theImageDatabase.FindImage(uid.c_str(), &copy.record))
        return FALSE;
    const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid.c_str());
    struct stat info {};
    if (path.IsEmpty() || stat(path.GetString(), &info) != 0)
        return FALSE;
    copy.device = static_cast<uint64_t>(info.st_dev);
    copy.inode = static_cast<uint64_t>(info.st_ino);
    copy.size = static_cast<int64_t>(info.st_size);
    copy.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return TRUE;
}

void CTemporaryRetrievedImages::Add(const char* sopInstanceUid)
{
    if (!sopInstanceUid || !*sopInstanceUid)
        return;
    StoredCopy copy;
    // A second Add refreshes the snapshot; if the image cannot be read, m_copies stays as it was.
    if (ReadCopy(sopInstanceUid, copy))
        m_copies[sopInstanceUid] = copy;
}

void CTemporaryRetrievedImages::Keep(const char* sopInstanceUid)
{
    if (sopInstanceUid)
        m_copies.erase(sopInstanceUid);
}

BOOL CTemporaryRetrievedImages::Contains(const char* sopInstanceUid) const
{
    return sopInstanceUid && m_copies.count(sopInstanceUid) != 0;
}

BOOL CTemporaryRetrievedImages::IsUntouched(const std::string& uid, const StoredCopy& stored)
{
    // Queued (or failed) for a server: someone means to send it, and the
    // record leaving the queue once it is sent must not make it temporary
    // again.
    if (theToStoreDatabase.FindRecord(uid.c_str()) >= 0 || theFailedStoresDatabase.FindRecord(uid.c_str()) >= 0)
        return FALSE;
    StoredCopy now;
    if (!ReadCopy(uid, now))
        return FALSE;
    // A single difference is enough to keep the image, from a new record number to a file
    // rewritten at the same size.
    return now.record.recordNumber == stored.record.recordNumber &&
           std::memcmp(&now.record.entry, &stored.record.entry, sizeof now.record.entry) == 0 &&
           now.device == stored.device && now.inode == stored.inode && now.size == stored.size &&
           now.modified == stored.modified;
}

void CTemporaryRetrievedImages::DeleteUntouched()
{
    for (const auto& [uid, stored] : m_copies)
        if (IsUntouched(uid, stored))
            theImageDatabase.DeleteImage(uid.c_str(), FALSE);
    // The images that were kept leave the list too, so a second call does not look at them again.
    m_copies.clear();
}
