// What a start-up finishes or undoes of the stores and deletions that a
// killed program left half-done, from the notes they leave in the
// database's notes folder (image_store_notes.h), and the forwarding queue's records of
// images that are nowhere. Run once the image database, the patients
// database and the transfer queues are open; each thing done is one line
// of the report and of the log "ImageDatabaseRepairLOG".
#pragma once

#include <vector>

#include "platform/afx.h"

struct ImageStoreRepairReport {
    int intakesFinished = 0;   // a written file got its entry (and its queue records)
    int intakesUndone = 0;     // the file was never written: the note went
    int deletionsFinished = 0; // the entry was gone: the file and queue records went too
    int deletionsUndone = 0;   // the entry still stood: the image stays
    int queueRecordsDropped = 0;
    std::vector<CString> lines;
};

// A note younger than this whose writer still runs is left alone.
inline constexpr double kImageStoreNoteLiveSeconds = 600.0;
