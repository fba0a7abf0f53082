/*
 * Connects the import and export code to the rest of the program, which reaches it through
 * interfaces and callbacks. The classes here are thin adapters: they translate a call into a
 * function of this module or fill a dialog, run it and copy its outcome back. InstallImportExport
 * creates one static object of each and hands out its address, then sets the callbacks of the
 * document templates, the startup steps and the start page. The image store passed in is kept by
 * address, so it must live as long as these connections are used.
 */
#include "import_export/install.h"

#include "import_export/database_retrieval.h"
#include "import_export/copy_images_dlg.h"
#include "import_export/document_template.h"
#include "import_export/edit_image_information_dlg.h"
#include "import_export/image_data_correction_dlg.h"
#include "import_export_interface/image_selection.h"
#include "import_export/local_file_correction_run.h"
#include "import_export/image_selection_dlg.h"
#include "import_export/edit_print_layout_dlg.h"
#include "import_export/export_commands.h"
#include "import_export_interface/export_images.h"
#include "import_export/export_image_saving.h"
#include "import_export/image_import.h"
#include "import_export/import_export_image_store.h"
#include "dicom_adapters/image_wrapper.h"
#include "import_export/forwarded_images_purge.h"
#include "import_export/image_conversion.h"
#include "import_export/edit_image_notes_dlg.h"
#include "import_export_interface/edit_image_notes.h"
#include "pages/document_templates.h"
#include "pages/order_images_dlg.h"
#include "print_dialogs/edit_print_layout.h"
#include "shell/start_page_tools.h"
#include "shell/startup_steps.h"
#include "shell/import_export_services.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

// ImportImages dereferences m_store without a test, so UseImageStore has to be called before the
// object is handed out. InstallImportExport keeps that order.
class ImportExportServices final : public IImportExportServices {
public:
    // The images an IMPORT brings are stored in this context.
    void UseImageStore(const ImageStoreContext& store) { m_store = &store; }

    BOOL ConvertImageFile(const char* source, const char* target, int width, int height, int quality) override
    {
        return CopyOrConvertImageFile(source, target, width, height, quality);
    }
    // IMPORT: unattended, no subfolders, no ID updates; the report goes to
    // the caller's result file.
    BOOL ImportImages(const char* folder, const char* pattern, BOOL keepAddingToStore, BOOL updateCompression,
                      BOOL asIs, CString& result) override
    {
        ImageImportRequest request;
        request.folder = folder ? folder : "";
        // A null or blank pattern becomes "*.*", while a null folder becomes an empty string.
        request.pattern = pattern && *pattern ? pattern : "*.*";
        request.keepAddingToStore = keepAddingToStore;
        request.updateCompression = updateCompression;
        request.asIs = asIs;
        request.unattended = TRUE;
        // The import appends to the report and starts a new line if text is present, so a leftover
        // text would end up in front of the new one.
        result.Empty();
        request.report = &result;
        // The qualified name is needed: inside this class a plain ImportImages would find the
        // member and hide the free function.
        qm::import_export::ImportImages(*m_store, request);
        // The count of imported images is dropped and TRUE is returned even if no file was stored.
        // A caller learns the outcome per file from the result text.
        return TRUE;
    }
    // The source DICOM file written for another program in the format its
    // extension names.
    BOOL ExportImageFile(const char* source, const char* target) override
    {
        // A null or unreadable source ends in FALSE before the target is touched. The target's
        // extension alone decides the format, for instance a different one for the same source
        // under another name.
        CKoDicomImageWrapper wrapper;
        if (!source || !wrapper.LoadFromFile(source))
            return FALSE;
        return SaveImageFileOfWrapper(target, &wrapper, GetExportFormatForPath(target));
    }

private:
    const ImageStoreContext* m_store = nullptr;
};

// The page's export commands.
class ImageExport final : public CImageExport {
public:
    BOOL ExportImage(const COIPImage* image, CKoDicomImageWrapper* wrapper, RECT selection) override
    {
        // Qualified for the same reason as in the services above, as are the other two commands:
        // the member has the name of the function it calls, or sits beside one that does.
        return qm::import_export::ExportImage(image, wrapper, selection);
    }
    BOOL ExportImages(CKoDicomImageWrapperList* list) override { return qm::import_export::ExportImages(list); }
    BOOL SaveImagesAsSingleImage(CKoDicomImageWrapperList* list, BOOL framesChosen) override
    {
        return qm::import_export::ExportImagesAsSingleImage(list, framesChosen);
    }
};

// The viewing pages' document templates over the program's one list.
class DocumentTemplates final : public IDocumentTemplates {
public:
    void AddButtons(COCTRLPGraphicButtonListCtrl* list) override { TheDocumentTemplates().AddTemplateMenu(list); }
    void UpdateIncludeLabelsButton(COCTRLPGraphicButtonListCtrl* list, COLORREF mark) override
    {
        TheDocumentTemplates().UpdateLabelMenuItem(list, mark);
    }
    CString GetName(int index) override { return TheDocumentTemplates().GetTemplateName(index); }
    BOOL Spawn(int index, CKoDicomImageWrapper* wrapper) override
    {
        return TheDocumentTemplates().SpawnDocumentForImage(index, wrapper);
    }
    BOOL SpawnForList(int index, CKoDicomImageWrapperList* list) override
    {
        return TheDocumentTemplates().SpawnDocumentForList(index, list, TRUE, TRUE);
    }
};

// The pages' edit image information command: the dialog borrows the
// caller's wrappers for its run.
class EditImageInformation final : public CEditImageInformation {
public:
    INT_PTR Run(CWnd* parent, CKoDicomImageWrapperList& images, const EditingRights& rights, BOOL& changed) override
    {
        CEditImageInformationDlg dialog(parent);
        for (INT_PTR i = 0; i < images.GetCount(); ++i)
            dialog.m_images.Add(images[i]);
        dialog.m_rights = rights;
        const INT_PTR result = dialog.DoModal();
        // Taken over whatever button closed the dialog, so the caller must look at this flag and
        // not only at the returned result.
        changed = dialog.m_changed;
        // Empties the dialog's list before the dialog is destroyed, so that nothing of the
        // caller's is left in it at that point.
        dialog.m_images.RemoveAll();
        return result;
    }
};

// The pages' image selection: the dialog borrows the request's images.
class ImageSelection final : public CImageSelection {
public:
    // The request serves as input and output. Its image list is overwritten with the dialog's on
    // every return, cancelled or not, together with the index and the changed flag, so a caller
    // must not rely on the list it passed in.
    INT_PTR Run(CWnd* parent, ImageSelectionRequest& request) override
    {
        CImageSelectionDlg dialog(parent);
        dialog.m_images.Copy(request.images);
        dialog.m_informationText = request.informationText;
        dialog.m_operationMode = request.operationMode;
        dialog.m_deletionAllowed = request.deletionAllowed;
        dialog.m_ownerList = request.ownerList;
        const INT_PTR result = dialog.DoModal();
        request.selectedIndex = dialog.m_selectedIndex;
        request.changed = dialog.m_changed;
        request.images.Copy(dialog.m_images);
        return result;
    }
};

class EditImageNotes : public CEditImageNotes {
public:
    // The image is handed over as a bare pointer and has to stay valid until the modal dialog
    // returns.
    INT_PTR Run(CWnd* parent, COIPImage* image, const Ko::Dicom::Dataset& dataset) override
    {
        CEditImageNotesDlg dialog(parent);
        dialog.m_image = image;
        dialog.m_dataset = dataset;
        return dialog.DoModal();
    }
};

}  // namespace

void InstallImportExport(const ImageStoreContext& store)
{
    HoldImportExportImageStore(store);
    // This object and the ones below are function statics because only their addresses are passed
    // on. As plain locals they would be gone when this function returns, and the installed
    // pointers would dangle.
    static ImageSelection imageSelection;
    InstallImageSelection(&imageSelection);
    static EditImageInformation editImageInformation;
    InstallEditImageInformation(&editImageInformation);
    static EditImageNotes editImageNotes;
    InstallEditImageNotes(&editImageNotes);
    static CLocalFileCorrectionRun localFileCorrection;
    InstallLocalFileCorrection(&localFileCorrection);
    static ImportExportServices services;
    // Comes before the services are installed further down, so no import can reach them without a
    // store.
    services.UseImageStore(store);
    static ImageExport imageExport;
    InstallImageExport(&imageExport);
    // The print layout dialog's "Edit Layout".
    InstallEditPrintLayout([](CWnd* owner, COPPPrintImageLayout& layout) { return RunEditPrintLayout(owner, layout); });
    static DocumentTemplates documentTemplates;
    InstallDocumentTemplates(&documentTemplates);
    // Several images go into a document in the order the user drags them to.
    TheDocumentTemplates().SetOrderImages([](CKoDicomImageWrapperList& images) {
        COrderImagesDlg order;
        order.SetImages(&images);
        // Anything but OK gives false, which tells the templates that no order was confirmed.
        return order.DoModal() == IDOK;
    });
    // Only registers the loading; the templates are read when the startup step runs, not during
    // this call.
    qm::shell::SetStartupStepAction(qm::shell::kDocumentTemplatesStep, [] { TheDocumentTemplates().LoadTemplates(); });
    InstallImportExportServices(&services);
    InstallForwardedImagePurgeList(&TheForwardedImagePurgeList());
    InstallImageRetrieval(&TheImageRetrieval());
    auto& tools = qm::shell::GetStartPageTools();
    // The page has checked the permission and worked out the five rights.
    tools.dataCorrection = [](CWnd* owner, const qm::shell::DataCorrectionAllowances& allowances) {
        CImageDataCorrectionDlg dialog(owner);
        // The values are matched by position, not by name. A right added to or moved within the
        // dialog's structure needs the same change here, or permissions shift onto one another.
        dialog.m_rights = {allowances.patient, allowances.imageInformation, allowances.imageOperations,
                           allowances.takenDates, allowances.imageTypeChanges};
        dialog.DoModal();
    };
    tools.purgeImages = [](CWnd*) { ::PurgeForwardedImages(FALSE); };
    // The page has asked for the options; the folder is asked here.
    tools.importImages = [&store](CWnd* owner, const char*, const char* pattern, BOOL,
                                  const qm::shell::ImportImageOptions& options) {
        // The lambda's two unnamed arguments are not used. The store is captured by reference, so
        // it must still exist whenever the operator picks the command, long after this function
        // has returned.
        RunImportImagesCommand(store, owner, pattern, options);
    };
}

}  // namespace qm::import_export
