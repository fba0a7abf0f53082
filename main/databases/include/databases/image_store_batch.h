// A run of image stores into one database under one note: a View or a pull
// that makes local copies of hundreds of retrieved images. Each store of the
// run, instead of creating and deleting a note of its own (two of the three
// files an image used to cost the file system), appends its image's UID to
// the run's note before its file is written ("image=<uid>" lines after the
// note's options, "<database>/ImageNotes/<run>.INTAKE"). The note goes when
// the run ends and every entry of it is on the disk; a start after a kill
// finishes or undoes every image the note lists, as it does for the note of
// a single store (image_store_repair.h).
//
// While the run lasts, the images database's lookups use the indexes its
// own adds kept in place (the other writers' changes, which the change
// counter shows, are still read); the file is read again at the first
// lookup after the run when it is due.
//
// Given to each store through ImageStoreRequest::batch. A store whose
// forwarding asks other than the run's first store keeps a note of its own.
// One thread's run: its stores come from the thread that owns it.
//
// A run made with flushesAtEnd shares its flushes: each new file and stamp
// is named without its flush and each entry leaves its flush pending; at
// the run's end the files are flushed together (written back one by one
// and made durable by one flush where the file system's journal carries
// them, else each flushed), then each record file once, and only then the
// note goes. Until then the note stands for every image of the run, so a
// kill or a power loss midway leaves the start-up every image to finish or
// undo. A store that replaces a file flushes it before the rename still:
// the old file is the clinic's until the new one is whole on the disk.
#pragma once

#include <string>
#include <vector>

#include "databases/image_entry.h"
#include "databases/image_store_notes.h"
#include "platform/afx.h"

class CKRMDatabaseImages;

class ImageStoreBatch {
public:
    explicit ImageStoreBatch(BOOL flushesAtEnd = FALSE) : m_flushesAtEnd(flushesAtEnd) {}
    ~ImageStoreBatch() { Finish(); }
    ImageStoreBatch(const ImageStoreBatch&) = delete;
    ImageStoreBatch& operator=(const ImageStoreBatch&) = delete;

    // The store's part, before its file: the image's UID joins the note
    // (written first, with these options, at the run's first image). FALSE
    // with OSPLastError when the note cannot be written; FALSE without an
    // error when the note's options are not these (the store keeps a note
    // of its own then).
    BOOL Enter(CKRMDatabaseImages& images, const char* sopInstanceUid, const ImageStoreNote& options,
               BOOL* refused);
    // The store's part at its end: whether its entry's flush was left to a
    // later flush (the note then stays until that flush).
    void Stored(BOOL entryFlushCarried);

    BOOL FlushesAtEnd() const { return m_flushesAtEnd; }
    // A file of the run named without its flush, which Finish makes.
    void WrittenLeavingFlush(const CString& path) { m_unflushed.push_back(path); }

    // A run's images are mostly of one patient, whom the first store put
    // in the patients database already: a store whose entry names the
    // patient (ID, name, birth date, sex, other IDs, species, breed) that
    // the run's last recorded store named has nothing to add to the
    // patient's record and leaves it be, as long as the patients database
    // holds what that store left: its change counter (read before that
    // store's lookup) has not moved since, so no process changed or
    // deleted a patient in between.
    BOOL IsPatientRecorded(const _KRMImageEntry& entry, uint32_t patientsCounter) const;
    void PatientRecorded(const _KRMImageEntry& entry, uint32_t patientsCounterBeforeLookup);

    // The run is over: the note goes (at the next flush of the entries when
    // the last one's flush is still pending; after the run's flushes when
    // it shares them, and not at all when one of them fails, so that the
    // start-up finishes or undoes its images). Called by the destructor.
    void Finish();

    const CString& NotePath() const { return m_notePath; }

private:
    // The run's files flushed, then the entries; whether all are durable.
    BOOL FlushRun();

    BOOL m_flushesAtEnd = FALSE;
    std::vector<CString> m_unflushed;
    CKRMDatabaseImages* m_images = nullptr;
    CString m_notePath;
    ImageStoreNote m_options;
    int m_descriptor = -1;
    BOOL m_flushCarried = FALSE;
    std::string m_recordedPatient;
    uint32_t m_recordedPatientsCounter = 0;
};
