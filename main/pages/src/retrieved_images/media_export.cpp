#include "pages/media_export.h"

#include <fcntl.h>
#include <unistd.h>

#include "Ko/DicomFile.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"
#include "dicom_adapters/image_compression.h"

namespace {

// A media file under its new name, written as it is encoded and not flushed:
// the DICOMDIR that lists it is written only once every file it lists is on
// the disk, and one pass of the disk over a folder of new files costs a
// fraction of a flush, a temporary file and a link for each. FALSE, with
// nothing left under the name, when the name is taken or the write fails.
bool WriteNewMediaFile(const Ko::Dicom::Dataset& dataset, const CString& path)
{
    Ko::Buffer encoded;
    if (Ko_WriteDicomDataset(dataset.Get(), encoded.ReleaseAndGetAddressOf()) != 0 || !encoded)
        return false;
    const int fd = open(path.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(encoded.GetData());
    size_t left = encoded.GetSize();
    while (left > 0) {
        const ssize_t wrote = write(fd, bytes, left);
        if (wrote <= 0)
            break;
        bytes += wrote;
        left -= static_cast<size_t>(wrote);
    }
    // The disk starts on the file at once; the DICOMDIR's flush then waits
    // for little.
    if (left == 0)
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const bool closed = close(fd) == 0;
    if (left != 0 || !closed) {
        unlink(path.GetString());
        return false;
    }
    return true;
}

}  // namespace

namespace qm::pages {

MediaExportResult ExportImageToMedia(const char* folder, const Ko::Dicom::Directory& held,
                                     const Ko::Dicom::Dataset& image, int32_t compression, MediaFileNumbers& numbers)
{
    if (!!held && IsInstanceInDirectory(held, GetDicomString(image, 0x00080018)))
        return MediaExportResult::Held;
    const CString file = NewMediaFileName(folder, image, numbers);
    Ko::Dicom::Dataset copy = image.Clone();
    if (!copy)
        return MediaExportResult::NoCopy;
    if (!ChangeImageCompression(copy, compression))
        return MediaExportResult::WriteFailed;
    // Where the quick write cannot be had, the library's write says why.
    if (!WriteNewMediaFile(copy, file) && Ko_WriteDicomFile(copy.Get(), Ko::Path(file.GetString()).Get()) != 0)
        return MediaExportResult::WriteFailed;
    return MediaExportResult::Exported;
}

}  // namespace qm::pages
