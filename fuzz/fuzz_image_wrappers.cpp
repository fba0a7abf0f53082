// libFuzzer target for image wrappers over files of arbitrary bytes: the
// load, the lazy decoding of every frame, both forms of the reload, the
// thumbnails and a list built over the wrapper (grouping, sorts, stepping,
// renaming). No crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>

#include "dicom_adapters/image_wrapper_list.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-image-wrappers");
    qm::fuzz::WriteScratch(path, data, size);
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* wrapper = list.AddFromFile(path);
    if (!wrapper)
        return 0;
    if (wrapper->LoadImages(nullptr) > 0) {
        wrapper->SelectFrame(0, true, TRUE);
        wrapper->ReloadImages(nullptr, TRUE);
        wrapper->ReloadImages(nullptr, FALSE);
        wrapper->GetFrameThumbnail(0);
    }
    list.AddDataset(wrapper->Clone());
    list.MarkSameTeethSeries();
    for (int kind = 1; kind <= 5; ++kind)
        list.Sort(kind);
    list.SelectNext(FALSE, FALSE);
    list.HasMultiplePatients(TRUE);
    list.SeparateSharedStudies(TRUE);
    list.RenameMixedModalitySeries(FALSE);
    CKoDicomImageWrapperFrameArray frames;
    list.LoadAllImages(&frames, 1, nullptr);
    return 0;
}
