/*
 * Exports images to files, either one after the other or drawn together as a single picture.
 * ExportImages gathers the wrappers, shows the export dialog once and passes the wrappers whose
 * kind is allowed to ExportImageWrapper, which saves the whole dataset or a prepared copy of each
 * frame. ExportImagesAsSingleImage takes a layout from its dialog, renders it onto a canvas and
 * gives the result to ExportImage, which shows the export dialog for that one picture. The
 * messages about a failed save take their reason from OSPLastError, so it must still hold that
 * text when they are shown.
 */
#include "import_export/export_commands.h"

#include <algorithm>
#include <memory>

#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "configuration/program_configuration.h"
#include "imaging/image.h"
#include "imaging/palettes.h"
#include "import_export/export_file_naming.h"
#include "import_export/export_image_saving.h"
#include "import_export/export_images_dlg.h"
#include "platform/ui/ui_application.h"
#include "print_layout/print_image_layout.h"
#include "print_dialogs/save_multiple_images_dlg.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

constexpr uint32_t kExportCommandsSopInstanceUid = 0x00080018;

// Only these two formats can take a whole dataset; with the others even a CT is exported frame by
// frame.
bool IsDicomFormat(int32_t format) { return format == 3 || format == 4; }

// The continue question after a failed image; false when the operator stops.
bool AskToContinue()
{
    if (OSPMessageBoxYesNo(OSPTranslate("Export Images Error"),
                           OSPTranslateFormat("An image could not be exported to the target directory. %s\n\nDo you "
                                              "want to continue saving the rest of the images?"),
                           OSPLastError.GetString()))
        return true;
    // Replaces the reason of the failed image, so code that reads the last error afterwards sees
    // the cancellation.
    OSPLastError = OSPTranslate("The user cancelled the operation.");
    return false;
}

// Borrows the wrappers of another list: they stay the other list's.
class BorrowedList : public CKoDicomImageWrapperList {
public:
    // Empties the list before the base class destructor runs, so that it finds no wrappers that
    // belong to the other list.
    ~BorrowedList() { RemoveAll(); }
};

}  // namespace

// Exports one picture that is already in memory, with the wrapper supplying the data that goes
// with it. FALSE covers a cancelled dialog as well as a failure.
BOOL ExportImage(const COIPImage* image, CKoDicomImageWrapper* wrapper, RECT selection)
{
    if (!image || !wrapper)
        return FALSE;
    CExportImagesDlg dialog(AfxGetMainWnd());
    dialog.imageCount = 1;
    // A rectangle without width or height means that there is no selection, which is what RECT{0,
    // 0, 0, 0} from ExportImagesAsSingleImage relies on.
    dialog.selectionAvailable = selection.right > selection.left && selection.bottom > selection.top;
    dialog.realTimeFilterOffered = FALSE;
    dialog.previewImage = image;
    dialog.exportsShownImage = TRUE;
    dialog.deepestStoredBits = DeepStoredBits(wrapper);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const CString name = BuildExportFileName(0, wrapper, FALSE);
    std::unique_ptr<COIPImage> prepared(PrepareImageForExport(image, wrapper, selection, FALSE));
    if (!prepared)
        return FALSE;
    if (!SaveExportImage(prepared.get(), wrapper, name)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Export Image"), "%s", OSPLastError.GetString());
        return FALSE;
    }
    return TRUE;
}

// The result says whether the run may go on, not whether a file was written. A null wrapper or one
// without pictures gives TRUE, and FALSE comes only from the operator's refusal to continue.
BOOL ExportImageWrapper(CKoDicomImageWrapper* wrapper, CExportRunNames* run)
{
    if (!wrapper)
        return TRUE;
    const int32_t format = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_exportFileFormat; });
    const bool ct = IsModality(*wrapper, "CT");
    // An image stored deeper than 8 bits (a 14-bit DX, a 16-bit MR) goes
    // whole as well when nothing is to change its pixels: its 8-bit picture
    // would lose the stored depth, and it would leave as a derived copy with
    // new UIDs. Resized or filtered, it is the derived 8-bit copy, as the
    // export dialog says.
    const bool whole = ct || (DeepStoredBits(wrapper) != 0 && !ExportSettingsChangePixels());
    // With format 3, a 16-bit MR whose pixels stay unchanged is saved whole here. The same image
    // with resizing switched on goes through the frame loop below, while a CT is saved whole in
    // either case.
    if (whole && IsDicomFormat(format)) {
        const CString name = BuildExportFileName(0, wrapper, ct ? TRUE : FALSE, run);
        if (SaveExportDataset(wrapper, name, ct ? TRUE : FALSE)) {
            // Only a name whose file was really saved is noted in the run.
            if (run)
                run->Note(name);
            return TRUE;
        }
        return AskToContinue() ? TRUE : FALSE;
    }
    if (wrapper->LoadImages(nullptr) == 0 || !wrapper->GetFrameImage(0))
        return TRUE;
    for (INT_PTR i = 0; i < wrapper->GetFrameCount(); ++i) {
        CKoDicomImageWrapperIObject* frame = wrapper->GetFrame(i);
        if (!frame || !frame->image)
            continue;
        // The name uses the frame's own frameIndex and not the loop counter, which also counts the
        // frames skipped above.
        const CString name = BuildExportFileName(static_cast<uint32_t>(frame->frameIndex), wrapper, FALSE, run);
        std::unique_ptr<COIPImage> prepared(PrepareImageForExport(frame->image, wrapper, RECT{}, TRUE));
        // Preparing and saving can both fail, and the two cases lead to the same question. After a
        // yes the loop goes on with the next frame of this image.
        bool failed = !prepared;
        if (prepared) {
            if (SaveExportImage(prepared.get(), wrapper, name)) {
                if (run)
                    run->Note(name);
            } else {
                failed = true;
            }
        }
        if (failed && !AskToContinue())
            return FALSE;
    }
    return TRUE;
}

// Gives one bit to be tested against the mask of allowed kinds: 2 for ghosted, 4 for retaken, 8
// for an image that another one in the list refers to, and 1 for the rest. The first match wins,
// so a ghosted image with a derived copy is 2. A mask of 3 lets through kinds 1 and 2 and holds
// back 4 and 8.
uint32_t GetExportImageKind(const CKoDicomImageWrapper* wrapper, const CKoDicomImageWrapperList& list)
{
    if (!wrapper)
        return 1;
    if (IsImageGhosted(*wrapper))
        return 2;
    if (IsImageRetaken(*wrapper))
        return 4;
    const CString uid = GetDicomString(*wrapper, kExportCommandsSopInstanceUid, FALSE, "");
    // Without this test an image with no UID would match another that refers to nothing, since
    // both texts would be empty.
    if (!uid.IsEmpty()) {
        for (INT_PTR i = 0; i < list.GetCount(); ++i) {
            const CKoDicomImageWrapper* other = list.GetAt(i);
            if (!other || other == wrapper)
                continue;
            CString referenced;
            GetReferencedImageUid(*other, &referenced);
            if (referenced == uid)
                return 8;
        }
    }
    return 1;
}

BOOL ExportImages(CKoDicomImageWrapperList* list)
{
    if (!list || list->GetCount() == 0)
        return FALSE;
    BorrowedList taken;
    list->CollectSelected(&taken, TRUE, 0, nullptr);
    // With nothing selected, the whole list is exported.
    if (taken.GetCount() == 0)
        for (INT_PTR i = 0; i < list->GetCount(); ++i)
            taken.Add(list->GetAt(i));
    if (taken.GetCount() == 0)
        return FALSE;

    CExportImagesDlg dialog(AfxGetMainWnd());
    dialog.imageCount = static_cast<uint32_t>(taken.GetCount());
    dialog.realTimeFilterOffered = TRUE;
    CKoDicomImageWrapper* first = taken.GetAt(0);
    dialog.previewImage = first && first->GetFrameCount() > 0 ? first->GetFrameImage(0) : nullptr;
    // The dialog gets the greatest depth of the set: results of 0, 14 and 16 give 16.
    for (INT_PTR i = 0; i < taken.GetCount(); ++i)
        dialog.deepestStoredBits = std::max(dialog.deepestStoredBits, DeepStoredBits(taken.GetAt(i)));
    if (dialog.DoModal() != IDOK)
        return FALSE;

    COSPStatusIndicator level(OSPTranslate("Saving Images"));
    // Read after the dialog has closed, so that a change made there can take effect in this run.
    const auto allowed = static_cast<uint32_t>(
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_exportAllowedImageKinds; }));
    CExportRunNames run;
    INT_PTR exported = 0;
    const INT_PTR count = taken.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        // With four images the bar stands at 0, 0.25, 0.5 and 0.75 as each one starts.
        level.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        CKoDicomImageWrapper* wrapper = taken.GetAt(i);
        // The kind is judged within the images being exported, so a derived copy that was not
        // taken does not turn its source into kind 8.
        if ((GetExportImageKind(wrapper, taken) & allowed) == 0)
            continue;
        if (!ExportImageWrapper(wrapper, &run))
            return FALSE;
        // Also counts an image that failed when the operator chose to go on. The note below
        // therefore appears only if the allowed kinds held back every image.
        ++exported;
    }
    // Each image moved the bar to its start: full once the last one is done.
    level.SetPosition(1.0);
    if (exported == 0)
        OSPMessageBoxInfo(OSPTranslate("Export Images"), "%s",
                          OSPTranslate("Note that no images were exported based on the current export settings")
                              .GetString());
    return TRUE;
}

// Makes an empty canvas whose longer drawn side is about 2024 pixels, with a border of 10 on each
// side. A layout of 1012 by 506 is scaled by 2 to 2024 by 1012, so the canvas is 2044 by 1032 and
// the drawn area runs from 10, 10 to 2034, 1022. Small layouts are enlarged in the same way. The
// caller owns the returned image.
COIPImage* CreateSingleImageCanvas(uint32_t layoutWidth, uint32_t layoutHeight, BOOL anyMonochrome, RECT* drawnArea)
{
    // A zero side would make a division by zero in the scale below.
    if (layoutWidth == 0 || layoutHeight == 0)
        return nullptr;
    const double scale = std::min(2024.0 / layoutHeight, 2024.0 / layoutWidth);
    const auto width = static_cast<LONG>(layoutWidth * scale);
    const auto height = static_cast<LONG>(layoutHeight * scale);
    auto image = std::make_unique<COIPImage>();
    if (!image->Create(static_cast<DWORD>(width + 20), static_cast<DWORD>(height + 20), anyMonochrome ? 8 : 24))
        return nullptr;
    if (anyMonochrome) {
        RGBQUAD* grey = OIPCreateGrayscalePalette();
        if (!grey)
            return nullptr;
        image->SetPalette(256, grey);
    }
    if (drawnArea)
        *drawnArea = RECT{10, 10, 10 + width, 10 + height};
    return image.release();
}

COIPImage* RenderLayoutAsSingleImage(COPPPrintImageLayout& layout)
{
    const CRect bounds = layout.GetBounds();
    // Tested before the casts to uint32_t, which would turn a negative size into a huge one.
    if (bounds.Width() <= 0 || bounds.Height() <= 0)
        return nullptr;
    // A grey picture only when nothing placed has colour: a colour image or
    // a copy with labels burnt in would otherwise lose it.
    BOOL grey = TRUE;
    for (INT_PTR i = 0; i < layout.m_tiles.GetSize(); ++i) {
        // The type test is what makes the static_cast below valid, as only image tiles have an
        // m_image.
        if (layout.m_tiles[i]->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        const COIPImage* image = static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[i])->m_image;
        if (image && image->GetBitsPerPixel() == 24)
            grey = FALSE;
    }
    RECT drawn{};
    std::unique_ptr<COIPImage> canvas(CreateSingleImageCanvas(static_cast<uint32_t>(bounds.Width()),
                                                              static_cast<uint32_t>(bounds.Height()), grey, &drawn));
    // The unique_ptr frees the canvas if rendering fails; after success release() passes it to the
    // caller.
    if (!canvas || !layout.RenderIntoImage(canvas.get(), CRect(drawn), COPPPrintImageLayout::DrawContentView))
        return nullptr;
    return canvas.release();
}

BOOL ExportImagesAsSingleImage(CKoDicomImageWrapperList* list, BOOL framesChosen)
{
    if (!list || list->GetCount() == 0)
        return FALSE;
    CSaveMultipleImagesAsSingleImage dialog(AfxGetMainWnd());
    dialog.m_images = list;
    dialog.m_framesChosen = framesChosen;
    INT_PTR result = dialog.DoModal();
    if (result < 0)
        result = dialog.DoModal();  // once more, as a dialog that could not be made may be made the second time
    if (result < 0) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Export Image"),
                             OSPTranslateFormat("The dialog for the Save as single image could not be created "
                                                "(error = %ld, %ld)"),
                             static_cast<long>(result), 0L);
        return FALSE;
    }
    if (result != IDOK)
        return FALSE;
    COSPStatusIndicator level(OSPTranslate("Saving Images"));
    std::unique_ptr<COIPImage> image(RenderLayoutAsSingleImage(dialog.m_layout));
    if (!image)
        return FALSE;
    // The combined picture is exported with the data of the first image in the list. The result of
    // this call is not passed on: TRUE means that the picture was rendered, even if the user then
    // cancels the export dialog.
    ExportImage(image.get(), list->GetAt(0), RECT{0, 0, 0, 0});
    return TRUE;
}

}  // namespace qm::import_export
