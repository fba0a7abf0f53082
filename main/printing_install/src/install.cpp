/*
 * Connects the printing library's concrete classes to the install points through which other code
 * asks for them. InstallPrinting hands over two factory functions for layouts, registers the
 * replaceable strings and installs one long-lived object each for template filling, shell printing
 * and the print dialogs. Reading the print layouts is only set as the action of a start-up step,
 * so it happens later than the installation.
 */
#include "printing_install/install.h"

#include <memory>

#include "dicom_adapters/image_wrapper.h"

#include "layouts/layout_organizer.h"
#include "print_dialogs/print_dicom_image_dlg.h"
#include "print_dialogs/print_dicom_images_dlg.h"
#include "print_dialogs/print_image_dlg.h"
#include "printing_interface/print_images_dlg.h"
#include "print_dialogs/print_multiple_images_dlg.h"
#include "printing/print_layout_list.h"
#include "printing/replaceable_strings.h"
#include "printing/shell_printing.h"
#include "shell/startup_steps.h"

namespace {

std::unique_ptr<COLPLayoutOrganizer> NewOrganizer() { return std::make_unique<COLPLayoutOrganizer>(); }
std::unique_ptr<COLPLayoutView> NewView() { return std::make_unique<COLPLayoutView>(); }

// The Windows and DICOM print dialogs the pages open.
class PrintImagesDialogs final : public IPrintImagesDialogs {
public:
    INT_PTR PrintImages(CWnd* owner, CKoDicomImageWrapperList* images, CBackgroundImageDownloader* downloader) override
    {
        // The dialog lives on the stack and DoModal returns only when it has closed, so the
        // borrowed images and downloader need to stay valid just for this call. They are set
        // before DoModal because the dialog runs inside it.
        CPrintImagesDlg dialog(owner);
        dialog.m_images = images;
        dialog.m_downloader = downloader;
        return dialog.DoModal();
    }
    INT_PTR PrintDICOMImages(CWnd* owner, CKoDicomImageWrapperList* images,
                             CBackgroundImageDownloader* downloader) override
    {
        CPrintDICOMImagesDlg dialog(owner);
        dialog.m_images = images;
        dialog.m_downloader = downloader;
        return dialog.DoModal();
    }
    INT_PTR PrintImage(CWnd* owner, COIPImage* image, CKoDicomImageWrapper* wrapper) override
    {
        // The image and its wrapper are passed on separately, and the wrapper goes into m_record.
        // The result of DoModal goes back unchanged, since the caller decides by it whether
        // something was printed.
        CPrintImageDlg dialog(owner);
        dialog.m_image = image;
        dialog.m_record = wrapper;
        return dialog.DoModal();
    }
    INT_PTR PrintDICOMImage(CWnd* owner, COIPImage* image, CKoDicomImageWrapper* wrapper) override
    {
        CPrintDICOMImageDlg dialog(owner);
        dialog.m_image = image;
        dialog.m_record = wrapper;
        return dialog.DoModal();
    }
};

}  // namespace

void qm::printing::InstallPrinting()
{
    qm::printing::LayoutFactory factory;
    factory.newOrganizer = NewOrganizer;
    factory.newView = NewView;
    qm::printing::InstallLayoutFactory(factory);
    // The run's one replaceable strings object knows every tag from here on.
    RegisterReplaceableStrings();
    // This object and the two below are function statics because the install points refer to them
    // by address after this function has returned. A plain local would leave a dangling pointer
    // behind.
    static COPPImageTemplateFilling templateFilling;
    InstallImageTemplateFilling(&templateFilling);
    static COPPShellPrinting shellPrinting;
    InstallShellPrinting(&shellPrinting);
    static PrintImagesDialogs printDialogs;
    InstallPrintImagesDialogs(&printDialogs);
    // The layouts of the program's "Bin" folder, read once at start-up.
    qm::shell::SetStartupStepAction(qm::shell::kPrintLayoutsStep, [] { LoadPrintLayouts(); });
}
