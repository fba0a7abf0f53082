/*
 * Makes reduced stamp versions of DICOM images and keeps them in files beside the originals.
 * Loading prefers an existing stamp file and otherwise builds one from the full image, saving it
 * on request; saving starts from a dataset already in memory. Both share the same reduction and
 * writing steps, and a failed load or write leaves its message in OSPLastError.
 */
#include "dicom_adapters/stamp_images.h"

#include <algorithm>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_operations.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/ko_error_text.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

// Changes the dataset it is given, so callers pass a clone or one they loaded themselves.
BOOL ReduceToStamp(const Ko::Dicom::Dataset& dataset, UINT side)
{
    if (!ReduceDatasetToStamp(dataset, side, side, FALSE, CompressionLossyJpeg, 0))
        return FALSE;
    SetStampOrThumbnail(dataset, 1);
    RemoveEmptyElements(dataset);
    return TRUE;
}

BOOL WriteStamp(const Ko::Dicom::Dataset& stamp, const char* path, BOOL flushLater = FALSE)
{
    const Ko::Path target(path);
    const HRESULT written = flushLater ? Ko_WriteDicomFileLeavingFlush(stamp.Get(), target.Get())
                                       : Ko_WriteDicomFile(stamp.Get(), target.Get());
    if (written == 0)
        return TRUE;
    CString message;
    message.Format(
        OSPTranslate("The corresponding image file could not be saved. %s. Please retry the operation at a later time."),
        GetKoLastErrorMessage().GetString());
    OSPLastError = message;
    return FALSE;
}

}  // namespace

CString GetStampImagePath(const char* imagePath)
{
    CString path(imagePath ? imagePath : "");
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const int dot = path.ReverseFind('.');
    // A dot ahead of the last slash belongs to a folder: "a.b/img" and "a.b/img.dcm" both give
    // "a.b/img.STAMP".
    if (dot > slash)
        path = path.Left(dot);
    return path + ".STAMP";
}

BOOL SaveStampImage(const Ko::Dicom::Dataset& dataset, const char* stampPath, UINT maximumSide, BOOL flushLater)
{
    if (!dataset)
        return FALSE;
    // The reduction works on a clone, which leaves the caller's image at full size.
    const Ko::Dicom::Dataset copy = dataset.Clone();
    if (!copy)
        return FALSE;
    if (!ReduceToStamp(copy, maximumSide))
        return FALSE;
    return WriteStamp(copy, stampPath, flushLater);
}

Ko::Dicom::Dataset LoadStampImage(const char* imagePath, BOOL save, UINT maximumSide)
{
    const CString stampPath = GetStampImagePath(imagePath);
    if (OSPFileExists(stampPath)) {
        Ko::Dicom::Dataset stamp{Ko::Path(stampPath.GetString())};
        // A stamp file that exists but does not load is passed over, and the stamp is built again
        // from the image.
        if (stamp.Get())
            return stamp;
    }
    Ko::Dicom::Dataset image{Ko::Path(imagePath ? imagePath : "")};
    if (!image) {
        CString message;
        message.Format(OSPTranslate("The file could not be loaded.  %s"), GetKoLastErrorMessage().GetString());
        OSPLastError = message;
        return Ko::Dicom::Dataset(nullptr);
    }
    if (!ReduceToStamp(image, maximumSide))
        return Ko::Dicom::Dataset(nullptr);
    // A failed write does not spoil the result: the stamp is still returned, though OSPLastError
    // then holds the message.
    if (save)
        WriteStamp(image, stampPath);
    return image;
}
