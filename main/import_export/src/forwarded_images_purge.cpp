/*
 * Keeps a text file of UIDs for images that have been forwarded, and deletes those images from the
 * local database on request. NoteForwarded appends a UID to the file. PurgeForwardedImages walks
 * the database, puts marked images that no store queue still holds into m_pending, and hands over
 * to DeletePending unless deletion is deferred. With deferral on, the list waits until
 * FlushPending or a later undeferred purge. DeletePending then takes the deleted UIDs out of the
 * file, and m_marksMutex keeps that rewrite and the appends apart.
 */
#include "import_export/forwarded_images_purge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <unistd.h>

#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "platform/replace_file.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

// Recorded once per purge run, before the walk; the other event is recorded once per image, for
// failed deletions as well as successful ones.
constexpr DWORD kPurgeImagesEvent = 17;
constexpr DWORD kImagePurgeEvent = 28;

// Both texts come in untranslated. The reason goes into OSPLastError in either mode, so an
// automatic caller can still read it although no box appears. The box prints it through "%s", so a
// percent sign in a translation is not taken as a format.
BOOL Refuse(BOOL automatic, const char* caption, const char* text)
{
    OSPLastError = OSPTranslate(text);
    if (!automatic)
        OSPMessageBoxWarning(OSPTranslate(caption), "%s", OSPLastError.GetString());
    return FALSE;
}

// Worked out afresh on each call, so it follows the database folder in use at that moment. An
// empty result means there is no folder; NoteForwarded and DeletePending test for it, while
// ReadMarks just fails to open the file and returns an empty set.
std::string MarksPath()
{
    const CString folder = theImageDatabase.GetLocalImages().GetDatabaseFolder();
    if (folder.IsEmpty())
        return {};
    return std::string(folder.GetString()) + "/" + kForwardedMarksFileName;
}

// A line cut short by a crash is no UID of a stored image: it never matches
// and leaves at the next rewrite.
std::set<std::string> ReadMarks(const std::string& path)
{
    std::set<std::string> marks;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // With CRLF line ends getline leaves "1.2.3\r", which would match no UID in the database.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            marks.insert(line);
    }
    return marks;
}

}  // namespace

// The static local is built on the first call, and every caller shares the same pending list,
// deferral flag and mutex.
ForwardedImagePurgeList& TheForwardedImagePurgeList()
{
    static ForwardedImagePurgeList list;
    return list;
}

void ForwardedImagePurgeList::NoteForwarded(const char* sopInstanceUid)
{
    // The file holds one UID per line, so a UID with a line break in it would read back as two
    // marks.
    if (!sopInstanceUid || !*sopInstanceUid || std::strpbrk(sopInstanceUid, "\r\n"))
        return;
    std::lock_guard lock(m_marksMutex);
    const std::string path = MarksPath();
    if (path.empty())
        return;
    // A UID noted twice reads as one mark.
    FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
        return;
    std::fprintf(file, "%s\n", sopInstanceUid);
    // fflush moves the bytes from the stdio buffer to the system, and fsync then pushes them to
    // disk. In the other order fsync would have nothing new to write.
    std::fflush(file);
    ::fsync(fileno(file));
    std::fclose(file);
}

std::set<std::string> ForwardedImagePurgeList::ForwardedMarks()
{
    std::lock_guard lock(m_marksMutex);
    return ReadMarks(MarksPath());
}

// Changes the flag and nothing else: UIDs already waiting stay in m_pending. Use FlushPending to
// delete them at the same time.
void ForwardedImagePurgeList::SetDeferred(BOOL deferred) { m_deferred = deferred; }

BOOL ForwardedImagePurgeList::HasPending() { return !m_pending.empty(); }

// Deletes first and sets the new flag afterwards, whatever the old flag was. TRUE does not mean
// that each image went: failures stay in the list, and HasPending shows them.
BOOL ForwardedImagePurgeList::FlushPending(BOOL deferred)
{
    DeletePending(nullptr, nullptr);
    m_deferred = deferred;
    return TRUE;
}

// Tries each pending UID once and keeps the failures for the next call. With three pending and one
// failure, total is 3, deleted is 2 and m_pending is left with 1. Either pointer may be null when
// the caller needs no counts.
void ForwardedImagePurgeList::DeletePending(unsigned long* total, unsigned long* deleted)
{
    const BOOL recycle = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_purgeToRecycleBin != 0; });
    if (total)
        *total = static_cast<unsigned long>(m_pending.size());
    unsigned long removed = 0;
    std::vector<std::string> kept;
    std::vector<std::string> gone;
    for (const std::string& uid : m_pending) {
        // Cleared for each UID, so that the reason left by one failed image is not recorded
        // against the next.
        OSPLastError.Empty();
        if (theImageDatabase.DeleteImage(uid.c_str(), recycle)) {
            theAuditTrail.RecordMessage(kImagePurgeEvent, uid.c_str());
            gone.push_back(uid);
            ++removed;
        } else {
            // The record says what happened, not that the image went.
            CString text;
            text.Format(OSPTranslate("%s - not purged: %s"), uid.c_str(),
                        OSPLastError.IsEmpty() ? OSPTranslate("the image could not be deleted").GetString()
                                               : OSPLastError.GetString());
            theAuditTrail.RecordMessage(kImagePurgeEvent, text);
            kept.push_back(uid);
        }
    }
    m_pending = kept;
    // Reading, erasing and rewriting happen under one lock. If NoteForwarded could append between
    // the read and the replacement, its new mark would be lost. ReadMarks is called directly here
    // because ForwardedMarks takes the same lock.
    if (!gone.empty()) {
        std::lock_guard lock(m_marksMutex);
        const std::string path = MarksPath();
        std::set<std::string> marks = ReadMarks(path);
        for (const std::string& uid : gone)
            marks.erase(uid);
        // The file is rebuilt from the set, so duplicate and blank lines vanish and the UIDs come
        // out sorted. Marks of images that were not deleted are written back.
        std::string text;
        for (const std::string& uid : marks)
            text += uid + "\n";
        // Whole or not at all: a crash here keeps the old marks, and a purge
        // of an image already gone finds no entry to delete.
        if (!path.empty())
            qm::platform::ReplaceFileContents(path, text.data(), text.size());
    }
    if (deleted)
        *deleted = removed;
}

// Returns FALSE when a check or the user stops the run, with the reason in OSPLastError. TRUE
// covers an empty purge, a deferred one and one where some deletions failed. The automatic flag
// drops the questions and message boxes but none of the checks.
BOOL ForwardedImagePurgeList::PurgeForwardedImages(BOOL automatic)
{
    // All three databases are needed: one supplies the images, and the other two tell which of
    // them must be held back.
    if (!theImageDatabase.IsOpen() || !theToStoreDatabase.IsOpen() || !theFailedStoresDatabase.IsOpen())
        return Refuse(automatic, "Invalid Database Access",
                      "Currently there is not valid access to the database.  Please check the database path in the "
                      "preferences, check to be sure you have valid permissions to access the target database and "
                      "possibily close and restart the application before continuing.");
    const bool permitted = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return f.m_enableImageForwarding != 0 && f.m_enableImagePurging != 0;
    });
    if (!permitted) {
        OSPLastError = OSPTranslate("The current options do not permit purging of the image database.");
        return FALSE;
    }
    if (!automatic) {
        // Set before the questions, so a No to either one returns with the reason already in
        // place. The second question is not shown after a No to the first.
        OSPLastError = OSPTranslate("The user cancelled the operation");
        if (!OSPMessageBoxYesNo(OSPTranslate("Purge Images"), "%s",
                                OSPTranslate("Are you sure that you want to purge the images that have been forwared "
                                             "to an image server?  Purging images will delete them from the image "
                                             "database.\n\nAre you sure that you want to do this?")
                                    .GetString()) ||
            !OSPMessageBoxYesNo(OSPTranslate("ARE YOU SURE YOU WANT TO PURGE IMAGES"), "%s",
                                OSPTranslate("Are you absolutely sure that you want to delete the forwared images "
                                             "from the image database?  Purging images will delete them from the "
                                             "image database.\n\nARE YOU SURE THAT YOU WANT TO DO THIS?")
                                    .GetString()))
            return FALSE;
    }
    const bool auditRequired = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return f.m_enableAuditTrails != 0 && f.m_requireAuditTrailConnection != 0;
    });
    // An inactive trail stops the purge only if audit trails are enabled and the connection is
    // required; otherwise the run goes on.
    if (auditRequired && !theAuditTrail.IsActive())
        return Refuse(automatic, "Audit Trail Error",
                      "You are not currently connected to an audit trail server.  Please make sure that the "
                      "connection to the audit trail server is viable before you attempt to perform any functions in "
                      "the program.  Alternatively, you can disable the requirement the \u2018Connection Is "
                      "Required\u2019 in the Preferences or select the \u2018Connect To Audit Trail Server\u2019 "
                      "option under \u2018Advanced User Tools\u2019.");
    theAuditTrail.RecordMessage(kPurgeImagesEvent,
                                OSPTranslate(automatic ? "Auto Purging images" : "Purging images"));

    // A copy taken once for the whole walk. An image marked while the walk runs is left for a
    // later purge.
    const std::set<std::string> marks = ForwardedMarks();
    // An empty database has no first entry: that is nothing to purge, not a
    // walk that could not start.
    LONG cursor = -1;
    if (theImageDatabase.GetFirst(cursor)) {
        _KRMImageRecord record;
        while (theImageDatabase.GetNext(cursor, &record)) {
            const std::string uid = KRMFieldText(record.entry.sopInstanceUid).GetString();
            if (uid.empty() || !marks.count(uid))
                continue;
            // A mark alone is not enough: an image still queued for storing, or listed as a failed
            // store, stays in the database because its local copy may be needed for sending.
            if (theToStoreDatabase.IsImageQueued(uid.c_str()) || theFailedStoresDatabase.HasImage(uid.c_str()))
                continue;
            // Failures and deferred UIDs from earlier runs may still be in the list. Without this
            // test the same image would be counted and deleted twice.
            if (std::find(m_pending.begin(), m_pending.end(), uid) == m_pending.end())
                m_pending.push_back(uid);
        }
    } else if (!theImageDatabase.IsOpen()) {
        OSPLastError = OSPTranslate("Currently there is not valid access to the database.  Please check the database "
                                    "path in the preferences, check to be sure you have valid permissions to access "
                                    "the target database and possibily close and restart the application before "
                                    "continuing.");
        return FALSE;
    }
    // The walk has only collected UIDs up to this point, so no record is deleted under its cursor.
    // When deferred, the list is left as it is and no result is shown.
    if (m_deferred)
        return TRUE;
    unsigned long total = 0;
    unsigned long deleted = 0;
    DeletePending(&total, &deleted);
    // The total includes UIDs left over from earlier runs. With 5 pending, 3 deletions report 3 of
    // the 5, and no deletion gives the warning.
    if (!automatic) {
        if (total == 0)
            OSPMessageBoxInfo(OSPTranslate("Purge Files"), "%s",
                              OSPTranslate("No image files needed to be purged").GetString());
        else if (deleted > 0)
            OSPMessageBoxInfo(OSPTranslate("Purge Files"),
                              OSPTranslate("%lu of the %lu files that needed to be purged were removed from the database"),
                              deleted, total);
        else
            OSPMessageBoxInfo(OSPTranslate("Purge Files"), OSPTranslate("WARNING!!! None of the %lu files could be purged"),
                              total);
    }
    return TRUE;
}

}  // namespace qm::import_export
