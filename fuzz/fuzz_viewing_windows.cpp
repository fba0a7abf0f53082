// Datasets read from arbitrary bytes through the viewing windows' rules: the
// image desktop's filter test under filters made of the bytes, the image
// bar's series and image rules (its content built over the image, then
// again under a teeth filter) and the detailed image text of its tool tips.
// Never a crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dicom_adapters/image_wrapper_list.h"
#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"
#include "pages/image_bar_dlg.h"
#include "pages/image_bar_manager.h"
#include "pages/image_desktop_dlg.h"
#include "layouts/layout_organizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qm::fuzz::StartOffscreenUi();
        qm::printing::LayoutFactory factory;
        factory.newOrganizer = [] { return std::make_unique<COLPLayoutOrganizer>(); };
        factory.newView = [] { return std::make_unique<COLPLayoutView>(); };
        qm::printing::InstallLayoutFactory(factory);
        return true;
    }();
    (void)started;

    const char* path = qm::fuzz::ScratchPath("qm-fuzz-viewing-windows");
    qm::fuzz::WriteScratch(path, data, size);
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* wrapper = list.AddFromFile(path);
    if (!wrapper)
        return 0;
    FormatImageDetailsText(*wrapper);
    ImageDesktopFilter filter;
    filter.teeth.adultTeeth = size > 3 ? data[3] : 0;
    filter.teeth.deciduousTeeth = size > 4 ? data[4] : 0;
    if (size > 5 && (data[5] & 1))
        filter.modalities = {"", "IO", "px"};
    if (size > 6 && (data[6] & 1)) {
        filter.start = data[6] * 100.0;
        filter.end = filter.start + (size > 7 ? data[7] : 1);
    }
    ImageDesktopPassesFilter(*wrapper, filter);
    ImageDesktopAcquisitionTime(*wrapper);
    GetImageBarManager().Show(&list, nullptr);
    if (CImageBarDlg* bar = GetImageBarManager().GetBar()) {
        bar->PassesTeethFilter(*wrapper);
        bar->SetTeethFilter(size > 1 ? data[size - 1] : 1, size > 2 ? data[size - 2] : 0);
        for (COLPLayoutView* view : bar->GetViews())
            if (COLPLayout* layout = view->GetLayout())
                for (int i = 0; i < layout->GetTileCount(); ++i)
                    bar->FindImageOfTile(layout->GetTileAt(i));
    }
    GetImageBarManager().Close();
    list.DeleteAll();
    return 0;
}
