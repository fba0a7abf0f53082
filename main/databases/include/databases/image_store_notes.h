// The notes an image store or deletion leaves while it runs, in a folder of
// their own beside the images ("<database>/ImageNotes/<uid>.INTAKE",
// "<database>/ImageNotes/<uid>.DELETE"; a start-up lists this small folder,
// never the images folder of a million files): who wrote it
// (process and computer, so that the start-up of another workstation on a
// shared folder leaves a running one alone), and what the rest of the run
// still has to do (the forwarding queue's servers, the recycling of the
// file). A note that outlives its process is finished or undone at the
// next start (image_store_repair.h).
#pragma once

#include <vector>

#include "platform/afx.h"

struct ImageStoreNote {
    long processId = 0;
    CString computer;
    // Intake: queued for every forwarding server, and for these besides.
    BOOL queueForForwarding = FALSE;
    std::vector<CString> servers;
    // Deletion: the file goes to the recycle folder rather than away.
    BOOL recycle = FALSE;
    // The note of a run of stores (image_store_batch.h): the images it
    // stands for, one "image=<uid>" line each, appended as the run goes;
    // empty for the note of one image, which its name gives.
    std::vector<CString> images;
};

CString ImageStoreNotesFolder(const char* databaseFolder);
// Both in the notes folder given.
CString ImageIntakeNotePath(const char* notesFolder, const char* sopInstanceUid);
CString ImageDeletionNotePath(const char* notesFolder, const char* sopInstanceUid);
// The note for this process (its id and the computer's name filled in).
ImageStoreNote MakeImageStoreNote();
// Written whole, readable by this user alone; FALSE with OSPLastError.
BOOL WriteImageStoreNote(const char* path, const ImageStoreNote& note);
// A note whose work is done: kept as this process's spare note (renamed to
// "<process>@<computer>.SPARE" in its folder, which the start-up does not
// read as a note) for the next note to be written into, or removed when a
// spare is kept already.
void RetireImageStoreNote(const char* path);
inline constexpr const char* kSpareNoteExtension = "SPARE";
// Removes the spare notes of this computer's processes that have ended.
void RemoveDeadSpareNotes(const char* notesFolder);
// One image more for the note of a run, open for appending: its line in
// one write, so that a kill leaves it whole or not at all. FALSE with
// OSPLastError.
BOOL AppendImageToStoreNote(int descriptor, const char* path, const char* sopInstanceUid);
// FALSE when the file cannot be read; lines it does not know are skipped,
// and so is an image line cut short or naming no usable file.
BOOL ReadImageStoreNote(const char* path, ImageStoreNote& note);
// Whether the note's writer may still be running: a note younger than the
// age (in seconds) whose process still exists, or that another computer
// wrote. A store holds its note for a moment, so an old note is dead.
BOOL IsImageStoreNoteLive(const char* path, const ImageStoreNote& note, double seconds);
