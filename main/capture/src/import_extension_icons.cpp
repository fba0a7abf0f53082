#include "capture/import_extension_icons.h"

#include "capture/import_extension_object.h"
#include "platform/ui/icon.h"
#include "utility_ui/background_bitmaps.h"
#include "utility_ui/image_list.h"
#include "utility/module_state.h"

namespace qm::capture {

namespace {
constexpr int kIconSize = 32;
constexpr int kGrowBy = 16;
// The program's pictures are drawn on magenta, which stays see-through.
constexpr COLORREF kPictureMask = RGB(255, 0, 255);
// ExtractIcon's answer for an existing file that holds no icon it can read.
const HICON kNoIconInFile = reinterpret_cast<HICON>(static_cast<intptr_t>(1));
}  // namespace

void BuildImportExtensionImageList(COSPImageList* list, const std::vector<CImportExtensionObject*>& extensions)
{
    CStringArray paths;
    for (CImportExtensionObject* extension : extensions)
        paths.Add(extension ? extension->GetPath() : CString());
    BuildExtensionImageList(list, paths);
}

void BuildExtensionImageList(COSPImageList* list, const CStringArray& paths)
{
    if (list == nullptr)
        return;
    ReleaseImageList(list);
    if (!list->Create(kIconSize, kIconSize, OSP_ILC_COLOR24, 0, kGrowBy))
        return;
    list->SetBkColor(RGB(255, 255, 255));
    CBitmap picture;
    const auto bytes = OSPFindResource(qm::platform::kResourceTypeBitmap, kExtensionPicture);
    const bool hasPicture = bytes && OSPCreateBitmapFromImageBytes(picture, bytes->data(), bytes->size());
    auto addPicture = [&] {
        if (hasPicture)
            list->Add(&picture, kPictureMask);
    };
    addPicture();
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        HICON icon = paths[i].IsEmpty() ? nullptr : ExtractIcon(nullptr, paths[i], 0);
        if (icon != nullptr && icon != kNoIconInFile) {
            list->Add(icon);
            DestroyIcon(icon);
        } else {
            addPicture();
        }
    }
}

}  // namespace qm::capture
