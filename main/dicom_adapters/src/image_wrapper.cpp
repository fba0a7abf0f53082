/*
 * Keeps one DICOM dataset together with the images decoded from its frames, and carries the pair
 * from file or memory to screen and back to file. A dataset comes in through Attach, LoadFromFile
 * or CreateFromImage, and each of these empties the wrapper through Reset before the new content
 * goes in. Pixels are decoded later, when LoadImages is called, and the frame getters see just
 * what has been loaded by then. A frame object owns its image and thumbnail, so the pointers
 * handed out end with the frame. Failed loads and saves leave their reason as translated text in
 * OSPLastError.
 */
#include "dicom_adapters/image_wrapper.h"

#include <memory>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/uid_generation.h"
#include "imaging/reduced_copy.h"
#include "imaging/resize.h"
#include "platform/data_folders.h"
#include "utility/folders_names.h"
#include "utility/id_generator.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

// Every presentation step: window, LUTs, overlays, shutters and annotations.
constexpr UINT kAllPresentationSteps = 31;
// Both thumbnail paths pass this one size. It has to stay shared, because a frame keeps the first
// thumbnail it makes.
constexpr uint32_t kThumbnailSide = 256;

// LoadImages and ReloadImages both decode through here, so a reloaded frame gets the same
// presentation steps as the first time.
COIPImage* DecodeFrame(const Ko::Dicom::Dataset& dataset, UINT frame)
{
    return GetDatasetFrameImage(dataset, frame, TRUE, kAllPresentationSteps);
}

}  // namespace

// A new frame draws a fresh id from the generator. ReloadImages overwrites it when the frame
// stands in for an older one.
CKoDicomImageWrapperIObject::CKoDicomImageWrapperIObject() : frameId(OSPFrameIDGenerator().NextID()) {}

// The frame owns both pictures, so an image given to a frame must not be deleted elsewhere.
CKoDicomImageWrapperIObject::~CKoDicomImageWrapperIObject()
{
    delete image;
    delete thumbnail;
}

// Builds the thumbnail on first use and keeps it. maximumSide therefore counts only while no
// thumbnail exists: after a call with 256, a call with 64 still returns the 256 one. The frame
// keeps ownership, and null comes back when there is no image to reduce.
COIPImage* CKoDicomImageWrapperIObject::GetThumbnail(uint32_t maximumSide)
{
    if (!thumbnail && image)
        thumbnail = OIPCreateReducedCopy(image, maximumSide);
    return thumbnail;
}

CKoDicomImageWrapper::CKoDicomImageWrapper() : Ko::Dicom::Dataset(nullptr) {}

CKoDicomImageWrapper::~CKoDicomImageWrapper() { Reset(); }

// Returns the wrapper to its empty state, with a null dataset, no names, no frames and cleared
// flags and marks. Frame and image pointers obtained earlier are dangling afterwards.
void CKoDicomImageWrapper::Reset()
{
    Ko::Dicom::Dataset::operator=(Ko::Dicom::Dataset(nullptr));
    fileName.Empty();
    sourceName.Empty();
    sourceDetail.Empty();
    DeleteFrames();
    selected = modified = retrieved = sameTeethSeries = false;
    marks = 0;
}

// Takes over the dataset without decoding anything; frames appear with the next LoadImages. The
// result is TRUE in every case.
BOOL CKoDicomImageWrapper::Attach(const Ko::Dicom::Dataset& dataset)
{
    // The caller's handle may be this wrapper itself; hold it before Reset.
    const Ko::Dicom::Dataset kept(dataset);
    Reset();
    Ko::Dicom::Dataset::operator=(kept);
    return TRUE;
}

BOOL CKoDicomImageWrapper::AttachWithFileName(const Ko::Dicom::Dataset& dataset, const char* path)
{
    // The path is copied first because it may point into this wrapper's own fileName, which Attach
    // empties. For the same reason fileName is set after Attach and not before.
    const CString name(path ? path : "");
    Attach(dataset);
    fileName = name;
    return TRUE;
}

// Reads into a local dataset and attaches it only when that worked, so a refused or unreadable
// file leaves the wrapper's former dataset and frames in place. A null path is treated as an empty
// one.
BOOL CKoDicomImageWrapper::LoadFromFile(const char* path)
{
    // In a clinic's data folders only the program's own regular file is
    // read: KoLib's reader, which serves imports too, would follow a link.
    if (const std::string refused = qm::platform::DataFileRefusal(path ? path : ""); !refused.empty()) {
        OSPLastError.Format(OSPTranslate("The file could not be loaded.  %s"), refused.c_str());
        return FALSE;
    }
    const Ko::Dicom::Dataset dataset(Ko::Path(path ? path : ""));
    if (!dataset) {
        CString message;
        message.Format(OSPTranslate("The file could not be loaded.  %s"), GetKoLastErrorMessage().GetString());
        OSPLastError = message;
        return FALSE;
    }
    return AttachWithFileName(dataset, path);
}

// Builds a new dataset around an image in memory. The wrapper takes ownership of record.image as
// soon as the frame holds it, even if no dataset can be created afterwards; in that case the frame
// stays and the dataset is null. Without an image the wrapper is just emptied.
void CKoDicomImageWrapper::CreateFromImage(const tagKoDicomImageFromImage& record)
{
    Reset();
    if (!record.image)
        return;
    auto* frame = new CKoDicomImageWrapperIObject;
    frame->image = record.image;
    frames.Add(frame);

    Ko::Dicom::Dataset::operator=(CreateDatasetForClass(record.sopClassUid, 2));
    if (!*this)
        return;
    const Ko::Dicom::Dataset& dataset = *this;
    SetDicomString(dataset, 0x00020016, "ORVANE-2", TRUE);
    SetDicomString(dataset, 0x00020012, GetOrganisationUidRoot(), TRUE);
    SetDicomString(dataset, 0x00020013, "ORVANE-2", TRUE);
    SetDicomString(dataset, 0x00020010, kExplicitVrLittleEndianUid, TRUE);
    SetDicomString(dataset, 0x0020000D, record.studyInstanceUid ? record.studyInstanceUid : "", TRUE);
    SetDicomString(dataset, 0x0020000E, record.seriesInstanceUid ? record.seriesInstanceUid : "", TRUE);

    const CString given(record.sopInstanceUidOrRoot ? record.sopInstanceUidOrRoot : "");
    // More than 29 characters count as a finished UID and are used as they stand; anything shorter
    // is a root to be completed. A text of 30 characters is kept, while "1.2.3" or an empty text
    // goes to GenerateUidWithRoot.
    const CString instanceUid = given.GetLength() > 29 ? given : GenerateUidWithRoot(given);
    SetDicomString(dataset, 0x00080018, instanceUid, TRUE);
    SetDicomString(dataset, 0x00081010, OSPGetComputerName(TRUE), TRUE);
    SetDicomString(dataset, 0x00081070, OSPGetUserName(), TRUE);
    SetDatasetImage(dataset, record.image, GetCompressionKindTransferSyntax(record.compressionKind), TRUE);
}

// Replaces the frames with one new image and writes its pixels into the dataset. When the first
// test fails the caller still owns the image; past it the wrapper does, whatever SetDatasetImage
// returns. The image must not belong to a frame held here, since those are deleted first.
BOOL CKoDicomImageWrapper::SetImage(COIPImage* image, int32_t compressionKind)
{
    if (!*this || !image)
        return FALSE;
    DeleteFrames();
    auto* frame = new CKoDicomImageWrapperIObject;
    frame->image = image;
    frames.Add(frame);
    return SetDatasetImage(*this, image, GetCompressionKindTransferSyntax(compressionKind), TRUE);
}

void CKoDicomImageWrapper::DeleteFrames()
{
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        delete frames[i];
    frames.RemoveAll();
}

// Decodes the frames once; later calls return the number already held. A frame that cannot be
// decoded is left out, so a position in frames can differ from the frame number in the dataset: if
// the second of three fails, positions 0 and 1 carry frameIndex 0 and 2.
UINT CKoDicomImageWrapper::LoadImages(OSPPositionCallback progress)
{
    if (!frames.IsEmpty())
        return static_cast<UINT>(frames.GetSize());
    if (!*this)
        return 0;
    const UINT count = GetDatasetFrameCount(*this);
    for (UINT i = 0; i < count; ++i) {
        // With four frames the callback gets 0, 0.25, 0.5 and 0.75. It is not called with 1 at the
        // end.
        if (progress)
            progress(static_cast<double>(i) / count);
        COIPImage* image = DecodeFrame(*this, i);
        if (!image)
            continue;
        auto* frame = new CKoDicomImageWrapperIObject;
        frame->frameIndex = static_cast<int32_t>(i);
        frame->image = image;
        frames.Add(frame);
    }
    // A dataset with a frame count of 0 ends here too, because the loop then never runs.
    if (frames.IsEmpty()) {
        OSPLastError = OSPTranslate("None of the images could be loaded from the DICOM object/file.");
        return 0;
    }
    return static_cast<UINT>(frames.GetSize());
}

// Decodes the dataset again over frames that LoadImages has already filled. Returns the number of
// frames held, which includes those that kept their old image.
UINT CKoDicomImageWrapper::ReloadImages(OSPPositionCallback progress, BOOL inPlace)
{
    if (!*this)
        return 0;
    const UINT count = GetDatasetFrameCount(*this);
    const UINT held = static_cast<UINT>(frames.GetSize());
    if (count == 0) {
        OSPLastError = OSPTranslate("No image data could be found in the DICOM file.");
        return 0;
    }
    // Position f is reloaded from dataset frame f, which is right only if none is missing. A
    // wrapper holding 2 of 3 frames, or one not loaded yet, is turned away here.
    if (count != held) {
        OSPLastError = OSPTranslate("Image data changed in the target file.");
        return 0;
    }
    for (UINT f = 0; f < held; ++f) {
        if (progress)
            progress(static_cast<double>(f) / held);
        COIPImage* image = DecodeFrame(*this, f);
        // The old image stays in use when the new decoding yields nothing.
        if (!image)
            continue;
        CKoDicomImageWrapperIObject* old = frames[f];
        // In place, the frame object keeps its address and only its pictures change, so pointers
        // to the frame stay good. Otherwise a new object takes the position and pointers to the
        // old one die. Image pointers taken earlier are invalid either way.
        if (inPlace) {
            delete old->image;
            delete old->thumbnail;
            // Cleared so that the next GetThumbnail builds one from the new image.
            old->thumbnail = nullptr;
            old->image = image;
        } else {
            auto* replacement = new CKoDicomImageWrapperIObject;
            replacement->frameIndex = static_cast<int32_t>(f);
            // The id and selection move over, so callers that remember a frame by id still find
            // it.
            replacement->frameId = old->frameId;
            replacement->selected = old->selected;
            replacement->image = image;
            frames[f] = replacement;
            delete old;
        }
    }
    return held;
}

// The other index-based getters rely on this range check: a negative or too large index gives
// null.
CKoDicomImageWrapperIObject* CKoDicomImageWrapper::GetFrame(INT_PTR n) const
{
    return n >= 0 && n < frames.GetSize() ? frames[n] : nullptr;
}

COIPImage* CKoDicomImageWrapper::GetFrameImage(INT_PTR n) const
{
    const CKoDicomImageWrapperIObject* frame = GetFrame(n);
    return frame ? frame->image : nullptr;
}

// Falls back to the first frame when none is selected, and gives null only if there is no frame or
// it has no image.
COIPImage* CKoDicomImageWrapper::GetFirstSelectedFrameImage() const
{
    const CKoDicomImageWrapperIObject* frame = GetFirstSelectedFrame();
    if (!frame)
        frame = GetFrame(0);
    return frame ? frame->image : nullptr;
}

// Although const, this may create the frame's thumbnail. The caller must not delete the result.
COIPImage* CKoDicomImageWrapper::GetFrameThumbnail(INT_PTR n) const
{
    CKoDicomImageWrapperIObject* frame = GetFrame(n);
    return frame ? frame->GetThumbnail(kThumbnailSide) : nullptr;
}

uint64_t CKoDicomImageWrapper::GetFrameId(INT_PTR n) const
{
    const CKoDicomImageWrapperIObject* frame = GetFrame(n);
    return frame ? frame->frameId : 0;
}

uint64_t CKoDicomImageWrapper::GetFirstSelectedFrameId() const
{
    const CKoDicomImageWrapperIObject* frame = GetFirstSelectedFrame();
    if (!frame)
        frame = GetFrame(0);
    return frame ? frame->frameId : 0;
}

BOOL CKoDicomImageWrapper::HasFrameId(uint64_t id) const { return FindFrameById(id) != nullptr; }

CKoDicomImageWrapperIObject* CKoDicomImageWrapper::FindFrameById(uint64_t id) const
{
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        if (frames[i]->frameId == id)
            return frames[i];
    return nullptr;
}

BOOL CKoDicomImageWrapper::HasImage(const COIPImage* image) const { return FindFrameByImage(image) != nullptr; }

// Compares addresses and not pixels. Null is refused at once, as it would otherwise match a frame
// that has no image.
CKoDicomImageWrapperIObject* CKoDicomImageWrapper::FindFrameByImage(const COIPImage* image) const
{
    if (!image)
        return nullptr;
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        if (frames[i]->image == image)
            return frames[i];
    return nullptr;
}

BOOL CKoDicomImageWrapper::HasFrame(const CKoDicomImageWrapperIObject* frame) const
{
    return IndexOfFrame(frame) >= 0;
}

// The pointer is compared but not followed, so asking about a frame that was already deleted does
// no harm.
INT_PTR CKoDicomImageWrapper::IndexOfFrame(const CKoDicomImageWrapperIObject* frame) const
{
    if (!frame)
        return -1;
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        if (frames[i] == frame)
            return i;
    return -1;
}

// Loads the frames if needed and appends a copy per frame that the caller has to delete. The
// result is the size of the whole array, including what it held before the call.
INT_PTR CKoDicomImageWrapper::CollectResizedImages(CArray<COIPImage*>* images, DWORD width, DWORD height)
{
    if (!images)
        return 0;
    LoadImages(nullptr);
    for (INT_PTR i = 0; i < frames.GetSize(); ++i) {
        const COIPImage* image = frames[i]->image;
        COIPImage* resized = OIPResizeToFit(image, width, height, nullptr);
        // A frame whose resize yields nothing is represented by a full-size copy instead.
        if (!resized)
            resized = image->Clone(TRUE);
        if (resized)
            images->Add(resized);
    }
    return images->GetSize();
}

// With copy the caller owns the appended thumbnails. Without it they still belong to the frames,
// must not be deleted and last no longer than the frames do.
INT_PTR CKoDicomImageWrapper::CollectThumbnails(CArray<COIPImage*>* images, BOOL copy)
{
    if (!images)
        return 0;
    LoadImages(nullptr);
    for (INT_PTR i = 0; i < frames.GetSize(); ++i) {
        COIPImage* thumbnail = frames[i]->GetThumbnail(kThumbnailSide);
        if (thumbnail && copy)
            thumbnail = thumbnail->Clone(TRUE);
        if (thumbnail)
            images->Add(thumbnail);
    }
    return images->GetSize();
}

// Reaches just the frames loaded so far.
void CKoDicomImageWrapper::SetSelected(bool value, BOOL alsoFrames)
{
    selected = value;
    if (alsoFrames)
        for (INT_PTR i = 0; i < frames.GetSize(); ++i)
            frames[i]->selected = value;
}

void CKoDicomImageWrapper::ClearFrameSelection()
{
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        frames[i]->selected = false;
}

void CKoDicomImageWrapper::SelectAllFrames()
{
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        frames[i]->selected = true;
}

// An index out of range changes no frame itself, but with clearOthers the other frames are
// deselected all the same.
void CKoDicomImageWrapper::SelectFrame(INT_PTR n, bool value, BOOL clearOthers)
{
    if (clearOthers)
        ClearFrameSelection();
    if (CKoDicomImageWrapperIObject* frame = GetFrame(n))
        frame->selected = value;
}

void CKoDicomImageWrapper::SelectFrameObject(CKoDicomImageWrapperIObject* frame, bool value, BOOL clearOthers)
{
    if (clearOthers)
        ClearFrameSelection();
    if (frame)
        frame->selected = value;
}

CKoDicomImageWrapperIObject* CKoDicomImageWrapper::GetFirstSelectedFrame() const
{
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        if (frames[i]->selected)
            return frames[i];
    return nullptr;
}

// Callers check for a null dataset first. Neither fileName nor the modified flag is touched by
// writing.
BOOL CKoDicomImageWrapper::WriteTo(const char* path)
{
    Ko::Path target(path ? path : "");
    if (Ko_WriteDicomFile(Get(), target.Get()) != 0) {
        CString message;
        message.Format(OSPTranslate("The file could not be saved.  %s"), GetKoLastErrorMessage().GetString());
        OSPLastError = message;
        return FALSE;
    }
    return TRUE;
}

// Writes back to the path the dataset was loaded from. A wrapper made by CreateFromImage has no
// fileName and is refused here; SaveAs is the way to write it.
BOOL CKoDicomImageWrapper::Save()
{
    if (fileName.IsEmpty()) {
        OSPLastError = OSPTranslate("The image wrapper did not contain an existing image filename");
        return FALSE;
    }
    if (!*this) {
        OSPLastError = OSPTranslate("No image was available");
        return FALSE;
    }
    return WriteTo(fileName);
}

// fileName stays as it was, so a later Save still goes to the earlier path.
BOOL CKoDicomImageWrapper::SaveAs(const char* path)
{
    if (!*this)
        return FALSE;
    return WriteTo(path);
}

// The re-encoding is applied to the wrapper's own dataset and not to a copy, so it outlasts the
// save.
BOOL CKoDicomImageWrapper::SaveAsWithCompression(const char* path, int32_t compressionKind)
{
    if (!*this)
        return FALSE;
    // A refused re-encoding leaves the dataset as it was, and it is written so.
    ChangeImageCompression(*this, compressionKind);
    return WriteTo(path);
}

BOOL CKoDicomImageWrapper::IsGrayscale() const { return Get() && IsGrayscaleDatasetImage(*this); }

BOOL CKoDicomImageWrapper::MatchesSopInstanceUid(const char* uid) const
{
    if (!*this || !uid)
        return FALSE;
    return GetDicomString(*this, 0x00080018).CompareNoCase(uid) == 0;
}
