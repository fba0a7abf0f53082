// CKoDicomImageWrapper: one DICOM image in memory, the dataset of its file
// together with its frames decoded into image objects and the flags that the
// pages, capture, printing and the image database mark it with.
//
// The wrapper is itself the dataset handle (it derives from
// Ko::Dicom::Dataset), so every function over a dataset works on the
// wrapper's own dataset, not on a copy. A new wrapper holds no dataset.
//
// Frames are decoded lazily: nothing is decoded until LoadImages. Each frame
// object carries a 64-bit identifier from OSPFrameIDGenerator(); views and
// selections refer to frames by it, and ReloadImages carries identifiers
// (and frame selections) over, so they survive re-decoding a changed
// dataset. The wrapper owns its frame objects; a frame object owns its image
// and its thumbnail. Images handed to SetImage or CreateFromImage become the
// property of the wrapper. Images returned by the accessors stay owned by the
// frame. Failures leave a translated reason in OSPLastError.
//
// A wrapper is used on one thread at a time.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "imaging/image.h"
#include "platform/afx.h"
#include "platform/collections.h"
#include "utility/status_model.h"

// One decoded frame.
class CKoDicomImageWrapperIObject {
public:
    // Takes the next frame identifier.
    CKoDicomImageWrapperIObject();
    CKoDicomImageWrapperIObject(const CKoDicomImageWrapperIObject&) = delete;
    CKoDicomImageWrapperIObject& operator=(const CKoDicomImageWrapperIObject&) = delete;
    ~CKoDicomImageWrapperIObject();

    // The thumbnail, made from the image on first use (a reduced copy that
    // fits a square of the side); null without an image.
    COIPImage* GetThumbnail(uint32_t maximumSide);

    uint64_t frameId;
    int32_t frameIndex = 0;
    COIPImage* image = nullptr;
    COIPImage* thumbnail = nullptr;
    bool selected = false;
};

// What CreateFromImage builds a new image dataset around.
struct tagKoDicomImageFromImage {
    COIPImage* image = nullptr;         // handed over to the wrapper
    const char* sopClassUid = nullptr;
    const char* studyInstanceUid = nullptr;
    const char* seriesInstanceUid = nullptr;
    // Longer than 29 characters: the UID itself; else the root of a new UID
    // (null or empty: the organisation root).
    const char* sopInstanceUidOrRoot = nullptr;
    int32_t compressionKind = 0;
};

class CKoDicomImageWrapper : public Ko::Dicom::Dataset {
public:
    // Holds no dataset.
    CKoDicomImageWrapper();
    CKoDicomImageWrapper(const CKoDicomImageWrapper&) = delete;
    CKoDicomImageWrapper& operator=(const CKoDicomImageWrapper&) = delete;
    ~CKoDicomImageWrapper();

    // Releases the dataset and the frames, empties the texts, clears the flags.
    void Reset();
    // Shares the caller's dataset (no copy); always TRUE.
    BOOL Attach(const Ko::Dicom::Dataset& dataset);
    BOOL AttachWithFileName(const Ko::Dicom::Dataset& dataset, const char* path);
    // On failure the wrapper is unchanged.
    BOOL LoadFromFile(const char* path);
    void CreateFromImage(const tagKoDicomImageFromImage& record);
    // Replaces every frame by one frame holding the image (handed over) and
    // writes it as the pixel data under the kind's transfer syntax.
    BOOL SetImage(COIPImage* image, int32_t compressionKind);
    void DeleteFrames();

    // The number of frames held afterwards; frames that cannot be decoded are
    // skipped (the others keep their true frameIndex). With frames already
    // held, returns their count at once.
    UINT LoadImages(OSPPositionCallback progress);
    // Decodes the frames of the changed dataset again, keeping identifiers
    // and selections; in place keeps the frame objects themselves, else new
    // ones replace them. 0, with the frames untouched, when the frame count
    // changed. A frame that cannot be decoded keeps its old image.
    UINT ReloadImages(OSPPositionCallback progress, BOOL inPlace);

    INT_PTR GetFrameCount() const { return frames.GetSize(); }
    CKoDicomImageWrapperIObject* GetFrame(INT_PTR n) const;
    COIPImage* GetFrameImage(INT_PTR n) const;
    COIPImage* GetFirstSelectedFrameImage() const;
    COIPImage* GetFrameThumbnail(INT_PTR n) const;
    uint64_t GetFrameId(INT_PTR n) const;
    uint64_t GetFirstSelectedFrameId() const;
    BOOL HasFrameId(uint64_t id) const;
    CKoDicomImageWrapperIObject* FindFrameById(uint64_t id) const;
    BOOL HasImage(const COIPImage* image) const;
    CKoDicomImageWrapperIObject* FindFrameByImage(const COIPImage* image) const;
    BOOL HasFrame(const CKoDicomImageWrapperIObject* frame) const;
    INT_PTR IndexOfFrame(const CKoDicomImageWrapperIObject* frame) const;
    // Appended images belong to the caller: resized to fit (a clone when the
    // resize fails). The array's new size; 0 for a null array.
    INT_PTR CollectResizedImages(CArray<COIPImage*>* images, DWORD width, DWORD height);
    // Without the copy flag the thumbnails stay owned by the frames.
    INT_PTR CollectThumbnails(CArray<COIPImage*>* images, BOOL copy);

    void SetSelected(bool value, BOOL alsoFrames);
    void ClearFrameSelection();
    void SelectAllFrames();
    void SelectFrame(INT_PTR n, bool value, BOOL clearOthers);
    void SelectFrameObject(CKoDicomImageWrapperIObject* frame, bool value, BOOL clearOthers);
    CKoDicomImageWrapperIObject* GetFirstSelectedFrame() const;

    // To fileName; none of the saves changes fileName, the flags or the frames.
    BOOL Save();
    BOOL SaveAs(const char* path);
    // The re-encoding stays in the dataset; when it fails the dataset is
    // written in its present encoding.
    BOOL SaveAsWithCompression(const char* path, int32_t compressionKind);
    BOOL IsGrayscale() const;
    BOOL MatchesSopInstanceUid(const char* uid) const;

    CString fileName;
    CArray<CKoDicomImageWrapperIObject*> frames;
    bool selected = false;
    bool modified = false;
    // Came back from a query/retrieve and is temporary.
    bool retrieved = false;
    // Bit 0: the page groups the image under its study.
    uint64_t marks = 0;
    // The data source the image came from, and the source entry's second text.
    CString sourceName;
    CString sourceDetail;
    // One of a series of intraoral images of the same teeth.
    bool sameTeethSeries = false;

private:
    BOOL WriteTo(const char* path);
};
