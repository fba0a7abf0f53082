#include "imaging/image_files.h"

#include <sys/stat.h>

#include "imaging/bmp_file.h"
#include "imaging/image.h"
#include "imaging/jpeg_file.h"
#include "imaging/pcx_file.h"
#include "imaging/tiff_file.h"
#include "utility/last_error.h"
#include "utility/translator.h"

BOOL OIPIsImageFile(const char* path)
{
    struct stat status {};
    if (path == nullptr || stat(path, &status) != 0)
        return FALSE;
    return OIPIsPcxFile(path) || OIPIsBmpFile(path) || OIPIsJpegFile(path) || OIPIsTiffFile(path);
}

namespace {

// leastLongerSide > 0 lets a JPEG file decode smaller and a TIFF page be
// averaged down as it is read (see the readers' SetLeastLongerSide);
// fileSize receives the size the file records.
BOOL Open(COIPImage* image, const char* path, OSPPositionCallback progress, CString* error, uint32_t leastLongerSide,
          SIZE* fileSize)
{
    const auto fail = [error](const char* message) {
        if (message != nullptr)
            OSPSetLastErrorFormatted("%s", OSPTranslate(message).GetString());
        if (error != nullptr)
            *error = OSPLastError;
        return FALSE;
    };
    if (image == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return fail(nullptr);
    }
    image->SetName(path);
    struct stat status {};
    if (path == nullptr || *path == '\0' || stat(path, &status) != 0)
        return fail("The specified file did not exist");
    if (S_ISDIR(status.st_mode))
        return fail("The specified file was a directory");
    BOOL read;
    if (OIPIsPcxFile(path))
        read = COIPPcxImageRead().Read(path, image, progress);
    else if (OIPIsBmpFile(path))
        read = COIPBmpImageRead().Read(path, image, progress);
    else if (OIPIsJpegFile(path)) {
        COIPJpegImageRead reader;
        reader.SetLeastLongerSide(leastLongerSide);
        read = reader.Read(path, image, progress);
        if (read && fileSize != nullptr)
            *fileSize = {LONG(reader.GetFileWidth()), LONG(reader.GetFileHeight())};
        return read ? TRUE : fail(nullptr);
    } else if (OIPIsTiffFile(path)) {
        COIPTiffImageRead reader;
        reader.SetLeastLongerSide(leastLongerSide);
        read = reader.Read(path, image, 0, progress);
        if (read && fileSize != nullptr)
            *fileSize = {LONG(reader.GetFileWidth()), LONG(reader.GetFileHeight())};
        return read ? TRUE : fail(nullptr);
    } else
        return fail("Unrecognized file format");
    if (read && fileSize != nullptr)
        *fileSize = {LONG(image->GetWidth()), LONG(image->GetHeight())};
    return read ? TRUE : fail(nullptr);
}

}  // namespace

BOOL OIPOpenImageFile(COIPImage* image, const char* path, OSPPositionCallback progress, CString* error)
{
    return Open(image, path, progress, error, 0, nullptr);
}

BOOL OIPOpenImageFileToReduce(COIPImage* image, const char* path, uint32_t side, SIZE* fileSize)
{
    // Four times the side keeps the final reduction an average over several
    // decoded pixels, so that the copy stays within a level of the copy
    // of the whole picture.
    return Open(image, path, nullptr, nullptr, 4 * side, fileSize);
}
