// Datasets read from arbitrary bytes shown in hidden controls: the element
// tree with and without empty elements, and the element list over every tag
// the dataset holds at its top level and one tag of each item. Never a
// crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "controls/tree_view.h"
#include "dicom_adapters/dicom_list_views.h"
#include "fuzz_scratch_file.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/ui_application.h"

// Qt's font database keeps fontconfig's caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CWnd* host = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qm::platform::ui::EnsureApplication();
        auto* made = new CWnd;
        made->CreateEx(0, "", "Host", WS_POPUP, CRect(0, 0, 320, 240), nullptr, 0);
        return made;
    }();
    static auto* tree = [] {
        auto* made = new COCTRLPTreeViewCtrl;
        made->Create(WS_CHILD, CRect(0, 0, 300, 200), host, 1);
        return made;
    }();
    static auto* list = [] {
        auto* made = new CListCtrl;
        made->Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), host, 2);
        return made;
    }();

    const char* path = qm::fuzz::ScratchPath("qm-fuzz-list-views");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset)
        return 0;
    const DWORD flags = size > 0 ? (data[0] & 0x7) : 0;
    ShowDatasetTree(tree, dataset, flags, static_cast<DWORD>(-1), static_cast<DWORD>(-1));
    ShowDatasetTree(tree, dataset, kDatasetTreeShowEmpty, 1, 2);
    CDWordArray tags;
    for (UINT i = 0; i < dataset.GetCount() && i < 256; ++i) {
        const Ko::Dicom::Element element = dataset.GetAt(i);
        tags.Add(element.GetTag());
        if (element.GetValueKind() == Ko::Dicom::ValueKind::Sequence && element.GetCount() > 0) {
            const Ko::Dicom::Dataset item = element.GetItem(0);
            if (!!item && item.GetCount() > 0)
                tags.Add(item.GetAt(0).GetTag());
        }
    }
    FillDatasetListCtrl(list, dataset, &tags, flags & kDatasetListSkipImages);
    tree->DeleteAllItems();
    return 0;
}
