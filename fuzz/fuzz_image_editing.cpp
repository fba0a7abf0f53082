// libFuzzer target for the image editing over outside datasets: a dataset
// read from arbitrary bytes (and a copy of it with the first byte's choice
// of a second patient or study) loaded into the edit image information
// dialog, whose fields are then applied to a scratch copy in validation
// mode, and the two merges run over copies of it held only in memory. No
// crash, hang or read outside a buffer; the boxes are answered.
#include <cstddef>
#include <cstdint>

#include "dicom_adapters/dicom_values.h"
#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"
#include "import_export/edit_image_information_dlg.h"
#include "import_export/image_merging.h"
#include "platform/ui/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qm::fuzz::StartOffscreenUi();
        qm::platform::ui::SetMessageBoxHook(
            [](const qm::platform::ui::MessageBoxRequest& request) { return qm::platform::ui::DefaultMessageBoxButton(request.type); });
        return true;
    }();
    (void)started;
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-image-editing");
    qm::fuzz::WriteScratch(path, data + 1, size - 1);
    const Ko::Dicom::Dataset read{Ko::Path(path)};
    if (!read)
        return 0;
    {
        CEditImageInformationDlg dialog;
        dialog.m_images.AddDataset(read.Clone());
        if (choice & 1) {
            Ko::Dicom::Dataset other = read.Clone();
            if (!!other) {
                if (choice & 2)
                    SetDicomString(other, 0x00100020, "FUZZ-OTHER", TRUE);
                if (choice & 4)
                    SetDicomString(other, 0x0020000D, "1.2.3.4", TRUE);
                dialog.m_images.AddDataset(other);
            }
        }
        if (dialog.Create(CEditImageInformationDlg::IDD, nullptr)) {
            const Ko::Dicom::Dataset scratch = read.Clone();
            if (!!scratch)
                dialog.ApplyToImage(scratch, TRUE);
            dialog.DestroyWindow();
        }
    }
    CKoDicomImageWrapperList images;
    for (int n = 0; n < 3; ++n)
        images.AddDataset(read.Clone());
    if (choice & 8)
        qm::import_export::MergeIntoOldestSeries(images);
    else
        qm::import_export::MergeIntoOldestStudy(images);
    return 0;
}
