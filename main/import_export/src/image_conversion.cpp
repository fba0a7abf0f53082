/*
 * Turns a DICOM file or another supported image into a JPEG at a target path, optionally scaled to
 * fit a box. CopyOrConvertImageFile picks the route from the kind of source: DICOM conversion, a
 * plain byte copy, or decoding and encoding again. Each route writes to a TemporaryTarget's path
 * and calls Commit after the write has succeeded. SaveJpegFile does the scaling and encoding for
 * both converting routes. Reasons for failure travel in OSPLastError.
 */
#include "import_export/image_conversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/xml_export.h"
#include "imaging/image.h"
#include "imaging/image_files.h"
#include "imaging/jpeg_file.h"
#include "imaging/resize.h"
#include "import_export/temporary_target.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

constexpr unsigned kImageConversionXmlDetail = 7;

// The unique_ptrs close both files on each way out and skip fclose for a file that did not open.
BOOL CopyFileBytes(const char* source, const char* target)
{
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(source, "rb"), &std::fclose);
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(target, "wb"), &std::fclose);
    if (!in || !out)
        return FALSE;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        if (std::fwrite(buffer, 1, count, out.get()) != count)
            return FALSE;
    // fread returns 0 at the end of the file and also on an error, so without this test a source
    // that broke off halfway would pass as a full copy.
    if (std::ferror(in.get()))
        return FALSE;
    // The data is forced to disk before success is reported, so the caller's Commit comes after
    // the bytes are stored.
    return std::fflush(out.get()) == 0 && ::fsync(fileno(out.get())) == 0;
}

// Swaps the extension for .XML. A dot counts only after the last slash: "/out/scan.jpg" gives
// "/out/scan.XML", while "/out.d/scan" has its dot at 4 and its slash at 6 and gives
// "/out.d/scan.XML".
CString XmlPathFor(const char* target)
{
    CString path(target);
    const int slash = path.ReverseFind('/');
    const int dot = path.ReverseFind('.');
    if (dot > slash)
        path = path.Left(dot);
    return path + ".XML";
}

BOOL FailWith(const char* text)
{
    OSPLastError = OSPTranslate(text);
    return FALSE;
}

// Reads errno, so it belongs directly after the step that failed, before another library call can
// change the value.
BOOL ImageConversionFailToPlace()
{
    OSPLastError.Format("%s  %s", OSPTranslate("Unable to copy/convert the specified file to the target location.").GetString(),
                        std::strerror(errno));
    return FALSE;
}

// Converts the first frame; further frames of a multi-frame file are not written. The XML file is
// named after the final target, not the temporary path.
BOOL ConvertDicomFile(const char* source, const char* target, int width, int height, int quality)
{
    CKoDicomImageWrapper wrapper;
    if (!wrapper.LoadFromFile(source))
        return FALSE;
    if (wrapper.LoadImages(nullptr) == 0 || !wrapper.GetFrameImage(0)) {
        // A decoder's own reason says more than the count.
        return OSPLastError.IsEmpty() ? FailWith("There were no images contained in the specified file.") : FALSE;
    }
    TemporaryTarget temporary(target);
    if (!temporary.IsReady())
        return ImageConversionFailToPlace();
    if (!SaveJpegFile(temporary.Path(), wrapper.GetFrameImage(0), width, height, quality))
        return FALSE;
    if (!temporary.Commit())
        return ImageConversionFailToPlace();
    // The information file is a companion: its failure leaves the JPEG standing.
    ExportDicomToXml(wrapper, XmlPathFor(target), kImageConversionXmlDetail);
    return TRUE;
}

}  // namespace

// Scales only when width and height are both positive: 800 by 0 keeps the full size. If the resize
// yields no image, the unscaled one is written.
BOOL SaveJpegFile(const char* target, COIPImage* image, int width, int height, int quality)
{
    if (!image)
        return FailWith("There were no images contained in the specified file.");
    std::unique_ptr<COIPImage> scaled;
    if (width > 0 && height > 0)
        scaled.reset(OIPResizeToFit(image, static_cast<DWORD>(width), static_cast<DWORD>(height), nullptr));
    // A quality out of range becomes 100, not the nearest limit: 0, -5 and 150 all give 100, while
    // 85 stays.
    if (quality < 1 || quality > 100)
        quality = 100;
    COIPJpegImageWrite writer;
    return writer.Write(target, scaled ? scaled.get() : image, quality, nullptr);
}

BOOL CopyOrConvertImageFile(const char* source, const char* target, int width, int height, int quality)
{
    // ConvertDicomFile checks whether this is empty to tell if a decoder gave a reason, so text
    // left from an earlier operation must not remain.
    OSPLastError.Empty();
    if (!source || !target || !*target)
        return FailWith("Unable to copy/convert the specified file to the target location.");
    if (IsDicomFile(source))
        return ConvertDicomFile(source, target, width, height, quality);

    const bool boxed = width > 0 && height > 0;
    // Copying the bytes avoids the loss of a second JPEG encoding. It needs a quality of exactly
    // 100: a value of 0 takes the route below, although SaveJpegFile then encodes at 100.
    if (quality == 100 && !boxed && OIPIsJpegFile(source)) {
        TemporaryTarget temporary(target);
        // The order matters: the path must be ready before the copy, and Commit is not reached if
        // the copy fails.
        if (!temporary.IsReady() || !CopyFileBytes(source, temporary.Path()) || !temporary.Commit())
            return ImageConversionFailToPlace();
        return TRUE;
    }
    if (OIPIsImageFile(source)) {
        COIPImage image;
        CString error;
        if (!OIPOpenImageFile(&image, source, nullptr, &error)) {
            if (!error.IsEmpty())
                OSPLastError = error;
            return FALSE;
        }
        TemporaryTarget temporary(target);
        if (!temporary.IsReady())
            return ImageConversionFailToPlace();
        if (!SaveJpegFile(temporary.Path(), &image, width, height, quality))
            return FALSE;
        if (!temporary.Commit())
            return ImageConversionFailToPlace();
        return TRUE;
    }
    return FailWith("An unknown source image format was detected.");
}

}  // namespace qm::import_export
