// libFuzzer target for the label blob: the first byte picks the path. Even:
// the rest is a blob for LoadLabels, then SaveLabels, DrawLabels at two
// zooms and RenderIntoImage into 1-, 8- and 24-bit images. Odd: the rest is
// a file read as a dataset for LoadImageLabels. Records with extents, point
// counts and pen sizes of any value: no crash, hang or read outside a buffer.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "annotations/label_manager.h"
#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"

namespace {

void Burn(CLabelManagerImg& manager, DWORD bits)
{
    COIPImage image;
    if (!image.Create(32, 24, bits))
        return;
    if (bits == 8) {
        auto* grey = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        image.SetPalette(256, grey);
    }
    COIPImage* slot = &image;
    manager.RenderIntoImage(&slot, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::fuzz::StartOffscreenUi();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CLabelManagerImg manager;
    if ((data[0] & 1) == 0) {
        manager.LoadLabels(data + 1, static_cast<UINT>(size - 1));
        UINT saved = 0;
        const auto blob = manager.SaveLabels(saved);
        CLabelManagerImg again;
        if (blob)
            again.LoadLabels(blob.get(), saved);
        QImage canvas(64, 48, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        CDC dc;
        if (dc.CreateCompatibleDC(nullptr)) {
            dc.AttachImage(&canvas);
            manager.DrawLabels(&dc, 3, -2, 1.0);
            manager.DrawLabels(&dc, 0, 0, 2.5);
            dc.DetachImage();
        }
        for (DWORD bits : {1u, 8u, 24u})
            Burn(manager, bits);
        return 0;
    }
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-annotations");
    qm::fuzz::WriteScratch(path, data + 1, size - 1);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!!dataset)
        LoadImageLabels(dataset, manager);
    return 0;
}
