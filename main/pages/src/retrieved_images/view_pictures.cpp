/*
 * Decides which kind of picture stands for an image and draws the substitute pictures for CT
 * volumes and encapsulated documents. GetPictureKind makes the choice; MakeVolumePicture and
 * MakeDocumentPicture each give Paint a function that returns the grey value of one pixel.
 */
#include "pages/view_pictures.h"

#include <cmath>
#include <memory>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/encapsulated_documents.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging/image.h"
#include "pages/retrieved_images_settings.h"

namespace qm::pages {

namespace {

constexpr const char* kEncapsulatedStl = "1.2.840.10008.5.1.4.1.1.104.3";
constexpr const char* kEncapsulatedPdf = "1.2.840.10008.5.1.4.1.1.104.1";

// The caller owns the returned image and gets null when it cannot be created.
template <class Shade>
COIPImage* Paint(DWORD side, Shade shade)
{
    auto image = std::make_unique<COIPImage>();
    if (!image->Create(side, side, 8))
        return nullptr;
    for (DWORD y = 0; y < side; ++y) {
        // The shade functions count y downwards from the top while the buffer's rows run upwards:
        // with side 256, y = 0 goes to row 255.
        BYTE* row = image->GetBufferRow(side - 1 - y);
        for (DWORD x = 0; x < side; ++x)
            row[x] = shade(static_cast<int>(x), static_cast<int>(y));
    }
    return image.release();
}

}  // namespace

PictureKind GetPictureKind(const CKoDicomImageWrapper* wrapper)
{
    if (!wrapper)
        return PictureImage;
    // Tested before the document classes. With extraction allowed, a CT volume is treated as an
    // ordinary image.
    if (IsVolumeImage(wrapper) && IsCtExtractionPrevented())
        return PictureVolume;
    const CString sopClass = GetDicomString(*wrapper, 0x00080016);
    if (sopClass == kEncapsulatedStl || sopClass == kEncapsulatedPdf)
        return PictureDocument;
    return PictureImage;
}

CString GetDocumentFileName(const CKoDicomImageWrapper* wrapper)
{
    return wrapper ? GetEncapsulatedDocumentFileName(*wrapper) : CString();
}

COIPImage* MakeVolumePicture()
{
    // A stack of slices seen from the side.
    return Paint(256, [](int x, int y) -> BYTE {
        // The first ellipse that covers the pixel wins, so slice 0, the lowest and darkest, lies
        // in front. The centre (96, 160) gives 0 and shade 120; (170, 160) gives about 0.86,
        // inside the rim that starts at 0.8, and shade 40.
        for (int slice = 0; slice < 5; ++slice) {
            const double cx = 96 + slice * 16, cy = 160 - slice * 16;
            const double dx = (x - cx) / 80.0, dy = (y - cy) / 40.0;
            if (dx * dx + dy * dy <= 1.0)
                return static_cast<BYTE>(std::fabs(dx * dx + dy * dy - 0.9) < 0.1 ? 40 : 120 + slice * 25);
        }
        return 16;
    });
}

COIPImage* MakeDocumentPicture()
{
    // A page with a folded corner and lines of text.
    return Paint(128, [](int x, int y) -> BYTE {
        // The last term cuts off the top right corner: at x = 90 rows 12 to 17 are background and
        // row 18 is the fold's edge.
        const bool page = x >= 24 && x < 104 && y >= 12 && y < 116 && !(x >= 84 && y < 12 + (x - 84));
        if (!page)
            return 255;
        // Relies on the page test above; without it, x == 24 would draw a line over the full
        // height of the picture.
        if (x == 24 || x == 103 || y == 115 || (y == 12 && x < 84) || (x >= 84 && y == 12 + (x - 84)))
            return 64;
        if (x > 34 && x < 94 && y > 36 && y < 106 && (y - 36) % 10 < 3)
            return 128;
        return 250;
    });
}

}  // namespace qm::pages
