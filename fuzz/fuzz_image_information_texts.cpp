// Datasets read from arbitrary bytes through every text the pages make of an
// image: the thumbnail caption and tool-tip, the summaries, the three
// information boxes and the tabbed information window with its lists. Never
// a crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"
#include "imaging_ui/image_information_box.h"
#include "pages/image_information_texts.h"
#include "pages/thumbnail_captions.h"
#include "utility/teeth_selection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CWnd* host = [] {
        qm::fuzz::StartOffscreenUi();
        auto* made = new CWnd;
        made->CreateEx(0, "", "Host", WS_POPUP, CRect(0, 0, 480, 320), nullptr, 0);
        return made;
    }();
    static auto* box = [] {
        auto* made = new COCTRLPInformationBox;
        made->Create("", WS_CHILD, CRect(0, 0, 300, 60), host, 1);
        return made;
    }();
    static auto* windows = [] {
        auto* made = new COCTRLPMultipleWindowControl;
        made->CreateEx(0, "", "", WS_CHILD, CRect(0, 60, 480, 320), host, 2);
        BuildImageInformationBox(made, TRUE, FALSE, FALSE);
        return made;
    }();

    const char* path = qm::fuzz::ScratchPath("qm-fuzz-information-texts");
    qm::fuzz::WriteScratch(path, data, size);
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* wrapper = list.AddFromFile(path);
    if (!wrapper)
        return 0;
    wrapper->sameTeethSeries = size > 0 && (data[0] & 1);
    tagOSPTeethSelection teeth;
    BOOL normal = FALSE;
    FormatThumbnailCaption(wrapper, TRUE, &teeth, &normal);
    CString tip;
    FormatImageToolTip(&list, wrapper, tip);
    FormatImageSummary(*wrapper, TRUE);
    FormatPatientSummaryLine(*wrapper);
    FormatSeriesTimeLine(*wrapper);
    FormatSelectionPatientSummary(&list);
    ShowImageInformationBox(box, *wrapper);
    ShowWorklistInformationBox(box, *wrapper);
    ShowSelectionInformationBox(box, &list);
    FillImageInformationWindows(windows, *wrapper);
    ClearImageInformationWindows(windows, TRUE);
    return 0;
}
