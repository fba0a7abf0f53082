// Storing an image in an image database: the one way every caller (capture,
// retrieval, import, fall-bin recovery, correction, edited images, the
// command line) puts an image, new or rewritten, into the store.
//
// The request says everything the store needs, so nothing travels through
// settings switched for the call; the result says what happened. The store
// opens no window and asks nothing: callers ask their questions before and
// show the result after.
//
// The steps, in this order: build the entry, write the file (a new file
// renamed over the old one), make the stamp from the dataset in memory, the
// record engine's entry and index (one find-or-add step for every
// workstation on the folder), record the patient (once an engine holds the
// image; after the SQL engine when the record engine is off), the SQL
// engine, the forwarding queue. A note "<database>/ImageNotes/<uid>.INTAKE" stands
// from before the file is written until the queue step is done, so that a
// program killed half-way leaves the start-up something to finish
// (image_store_repair.h); the stores of a run share one note
// (image_store_batch.h).
//
// The store reaches nothing of the program's own: the patients database,
// the forwarding queue and the settings come in its ImageStoreContext
// (image_store_context.h), and its result carries its own message.
#pragma once

#include <functional>
#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/image_store_context.h"
#include "platform/afx.h"

class CKRMDatabaseImages;
class CSQLInterface;
class ImageStoreBatch;

enum class ImageOrigin {
    Capture,
    Retrieval,
    Import,
    FallBinRecovery,
    Correction,
    Merge,
    EditedImage,
    ProcessCt,
    Conversion,
    Other,
};

enum class ImageForwarding {
    // Queued for every forwarding server when automatic storing is on.
    AsConfigured,
    // Not queued for the forwarding servers (the extra servers still are).
    Never,
};

enum class ImageStoreMode {
    // A new image is added, one already stored is rewritten.
    AddOrReplace,
    // Only an image already stored is rewritten; another is refused before
    // anything is written.
    ReplaceOnly,
};

struct ImageStoreRequest {
    Ko::Dicom::Dataset dataset{nullptr};
    ImageOrigin origin = ImageOrigin::Other;
    ImageStoreMode mode = ImageStoreMode::AddOrReplace;
    // FALSE stores the dataset as it is; TRUE compresses it first as the
    // compression settings ask (the dataset handed in is changed).
    BOOL updateCompression = FALSE;
    ImageForwarding forwarding = ImageForwarding::AsConfigured;
    // Server nicknames the image is queued for besides, whatever the
    // forwarding setting says.
    std::vector<CString> extraServers;
    // The run of stores this one is part of, whose note stands for it
    // (image_store_batch.h); null: a note of its own.
    ImageStoreBatch* batch = nullptr;
};

enum class ImageStoreStatus {
    Added,     // a new image: file and entry
    Replaced,  // an image already stored: its file and entry rewritten
    Refused,   // the dataset cannot be stored (no dataset, a UID missing or unusable,
               // or not yet stored when only a rewrite was asked)
    Failed,    // a step failed; what was done before it is listed in the message
};

struct ImageStoreResult {
    ImageStoreStatus status = ImageStoreStatus::Failed;
    CString path;  // the image's file, also when a later step failed
    CString studyInstanceUid;
    CString seriesInstanceUid;
    CString sopInstanceUid;
    CString message;  // empty on success; the failure's text otherwise
    BOOL fileWritten = FALSE;  // the image's file holds this dataset

    BOOL Stored() const { return status == ImageStoreStatus::Added || status == ImageStoreStatus::Replaced; }
};

// The store over the given engines: the local engine when localOn (its
// folder names the file either way), the SQL engine when sql is given;
// the patient, the queue and the settings are the context's.
// Words A and B go into the local entry. CKRMDatabase::StoreImage passes
// the engines the context's settings switch on.
ImageStoreResult StoreImageInEngines(const ImageStoreContext& context, CKRMDatabaseImages& images, BOOL localOn,
                                     CSQLInterface* sql, const ImageStoreRequest& request, uint32_t wordA,
                                     uint32_t wordB);

// The stores of several images in their order, each as StoreImageInEngines
// stores it and with its result, in the calling thread; meanwhile threads of
// the call's own prepare the next few stores (build the entry, read the
// stored file and stamp for the stamp carried over, write the new file and
// stamp without names, which only the file and stamp steps give them), which
// changes nothing that can be seen, so that a kill leaves what the same
// stores one after the other leave.
// `storing` (may be empty) is called with each store's index before it.
// CKRMDatabase::StoreImages passes the engines the context's settings switch on.
std::vector<ImageStoreResult> StoreImagesInEngines(const ImageStoreContext& context, CKRMDatabaseImages& images,
                                                   BOOL localOn, CSQLInterface* sql,
                                                   const std::vector<ImageStoreRequest>& requests, uint32_t wordA,
                                                   uint32_t wordB, const std::function<void(size_t)>& storing);

// The step names a test can stop a store, a deletion or a repair at (see
// SetImageStoreStepHook); each is announced just before the step runs.
namespace image_store_step {
inline constexpr const char* kEntry = "entry";
inline constexpr const char* kPatient = "patient";
inline constexpr const char* kNote = "note";
inline constexpr const char* kFile = "file";
inline constexpr const char* kStamp = "stamp";
inline constexpr const char* kRecord = "record";
inline constexpr const char* kSql = "sql";
inline constexpr const char* kQueue = "queue";
inline constexpr const char* kDone = "done";
inline constexpr const char* kRunDone = "run-done";
inline constexpr const char* kDeleteNote = "delete-note";
inline constexpr const char* kDeleteRecord = "delete-record";
inline constexpr const char* kDeleteSql = "delete-sql";
inline constexpr const char* kDeleteFile = "delete-file";
inline constexpr const char* kDeleteQueue = "delete-queue";
inline constexpr const char* kDeleteDone = "delete-done";
}  // namespace image_store_step

// Called with each step's name before the step; null (the default) calls
// nothing. Test support only: the kill tests stop a child process there.
using ImageStoreStepHook = void (*)(const char* step, const char* sopInstanceUid);
void SetImageStoreStepHook(ImageStoreStepHook hook);
void AnnounceImageStoreStep(const char* step, const char* sopInstanceUid);
