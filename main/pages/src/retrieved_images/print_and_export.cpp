// The retrieved-images page's commands that hand the open images to the
// printers and the export: the print dialogs, the export engine, the images
// saved as one picture, and a folder of DICOM files with its DICOMDIR. Each
// obtains the full images behind stamps first.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "Ko/DicomDirectory.h"
#include "Ko/DicomFile.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_client/full_images.h"
#include "import_export_interface/export_images.h"
#include "pages/media_export.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_settings.h"
#include "printing_interface/print_images_dlg.h"
#include "shell/select_compression_dlg.h"
#include "utility_ui/folder_picker.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"
#include "shell/quillmoss_dlg.h"

namespace {

constexpr DWORD kAuditExportImages = 5;
constexpr DWORD kAuditExportDicomDir = 6;
constexpr DWORD kAuditPrintImage = 19;
constexpr DWORD kAuditPrintDicomImage = 20;

// The folder the DICOMDIR export chose last, for this run of the program.
CString& LastDicomDirFolder()
{
    static CString folder;
    return folder;
}

BOOL MayExport() { return CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE); }

// A media file under its new name, written as it is encoded and not flushed:
// the DICOMDIR that lists it is written only once every file it lists is on
// the disk, and one pass of the disk over a folder of new files costs a
// fraction of a flush, a temporary file and a link for each. FALSE, with
// nothing left under the name, when the name is taken or the write fails.
bool WriteNewMediaFile(const Ko::Dicom::Dataset& dataset, const CString& path)
{
    Ko::Buffer encoded;
    if (Ko_WriteDicomDataset(dataset.Get(), encoded.ReleaseAndGetAddressOf()) != 0 || !encoded)
        return false;
    const int fd = open(path.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(encoded.GetData());
    size_t left = encoded.GetSize();
    while (left > 0) {
        const ssize_t wrote = write(fd, bytes, left);
        if (wrote <= 0)
            break;
        bytes += wrote;
        left -= static_cast<size_t>(wrote);
    }
    // The disk starts on the file at once; the DICOMDIR's flush then waits
    // for little.
    if (left == 0)
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const bool closed = close(fd) == 0;
    if (left != 0 || !closed) {
        unlink(path.GetString());
        return false;
    }
    return true;
}

}  // namespace

namespace qm::pages {

MediaExportResult ExportImageToMedia(const char* folder, const Ko::Dicom::Directory& held,
                                     const Ko::Dicom::Dataset& image, int32_t compression, MediaFileNumbers& numbers)
{
    if (!!held && IsInstanceInDirectory(held, GetDicomString(image, 0x00080018)))
        return MediaExportResult::Held;
    const CString file = NewMediaFileName(folder, image, numbers);
    Ko::Dicom::Dataset copy = image.Clone();
    if (!copy)
        return MediaExportResult::NoCopy;
    if (!ChangeImageCompression(copy, compression))
        return MediaExportResult::WriteFailed;
    // Where the quick write cannot be had, the library's write says why.
    if (!WriteNewMediaFile(copy, file) && Ko_WriteDicomFile(copy.Get(), Ko::Path(file.GetString()).Get()) != 0)
        return MediaExportResult::WriteFailed;
    return MediaExportResult::Exported;
}

}  // namespace qm::pages

BOOL CPageViewImages::GetFullImagesOfSelection()
{
    FullImageWait wait(*this);
    BOOL replaced = FALSE;
    if (!GetFullImagesForStamps(&m_dialog.GetBackgroundDownloader(), &GetImages(), TRUE, TRUE, FALSE, TRUE, replaced))
        return FALSE;
    if (replaced)
        RefreshLayoutImages(nullptr, nullptr);
    return TRUE;
}

void CPageViewImages::OnPrintImages(BOOL dicom)
{
    if (!CheckPermission(theConfiguration.m_imagePrintNeedsPermission, KRM_PERM_PRINT_IMAGES, FALSE))
        return;
    if (!GetFullImagesOfSelection())
        return;
    SuspendViews();
    IPrintImagesDialogs& dialogs = GetPrintImagesDialogs();
    const INT_PTR result = dicom ? dialogs.PrintDICOMImages(this, &GetImages(), nullptr)
                                 : dialogs.PrintImages(this, &GetImages(), nullptr);
    ResumeViews();
    // Only what was printed is recorded; without printing nothing is.
    if (result == IDOK)
        theAuditTrail.RecordImageListEvent(dicom ? kAuditPrintDicomImage : kAuditPrintImage, &GetImages(),
                                           "Print image(s)");
}

void CPageViewImages::OnExportImages()
{
    if (!MayExport() || !GetFullImagesOfSelection())
        return;
    SuspendViews();
    if (IsImageExportInstalled())
        theAuditTrail.RecordImageListEvent(kAuditExportImages, &GetImages(), "Export image(s)");
    ExportImages(&GetImages());
    ResumeViews();
}

void CPageViewImages::OnExportAsSingleImage()
{
    if (!MayExport())
        return;
    CKoDicomImageWrapperList& list = GetImages();
    const int mode = GetViewMode();
    if (list.GetFirstSelected() < 0 && !m_selectedLayoutKey.IsEmpty() &&
        (mode == qm::pages::ViewAnatomical || mode == qm::pages::ViewMixedModality)) {
        for (INT_PTR i = 0; i < list.GetCount(); ++i) {
            const BOOL inLayout = GetDicomString(*list[i], 0x0020000E) == m_selectedLayoutKey ||
                                  (mode == qm::pages::ViewMixedModality &&
                                   GetDicomString(*list[i], 0x0020000D) == m_selectedLayoutKey);
            list[i]->SetSelected(inLayout != FALSE, TRUE);
        }
        UpdateInformationBox();
        UpdateCommandStates();
    }
    if (!GetFullImagesOfSelection())
        return;
    SuspendViews();
    if (IsImageExportInstalled())
        theAuditTrail.RecordImageListEvent(kAuditExportImages, &list, "Export images as a single image");
    SaveImagesAsSingleImage(&list, FALSE);
    ResumeViews();
}

void CPageViewImages::OnExportDicomDir()
{
    COSPStatusIndicator status(OSPTranslate("Saving Images"));
    const int selected = GetSelectedCount();
    if (!MayExport() || !GetFullImagesOfSelection())
        return;
    SuspendViews();
    CKoDicomImageWrapperList& list = GetImages();
    theAuditTrail.RecordImageListEvent(kAuditExportDicomDir, &list, "Export DICOMDIR");
    CString folder;
    for (;;) {
        COSPFolderPicker picker(this);
        picker.m_title = OSPTranslate("Please select the directory to which the DICOMDIR is to be saved.");
        picker.m_folder = LastDicomDirFolder();
        if (picker.DoModal() != IDOK) {
            ResumeViews();
            return;
        }
        folder = picker.m_folder;
        LastDicomDirFolder() = folder;
        const std::filesystem::path dicomDir = std::filesystem::path(folder.GetString()) / "DICOMDIR";
        if (!std::filesystem::exists(dicomDir) ||
            OSPMessageBoxYesNo(OSPTranslate("DICOMDIR Already Exists!"), "%s",
                               OSPTranslate("The specified directory already contains a DICOMDIR!!  Selecting this "
                                            "directory will append to the files already contained in this "
                                            "directory.  Do you want to export these images to the existing "
                                            "DICOMDIR?")
                                   .GetString()))
            break;
    }
    // What the folder's DICOMDIR references already is not written again; an
    // unreadable one holds nothing.
    const std::filesystem::path dicomDir = std::filesystem::path(folder.GetString()) / "DICOMDIR";
    Ko::Dicom::Directory held;
    if (std::filesystem::exists(dicomDir))
        held = Ko::Dicom::Directory::Read(Ko::Path(dicomDir.c_str()));
    CKoDicomImageWrapperList chosen;
    if (selected != 0)
        list.CollectSelected(&chosen, FALSE, 0, nullptr);
    else
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            chosen.Add(list[i]);
    if (chosen.GetCount() == 0) {
        chosen.RemoveAll();
        OSPMessageBoxInfo(OSPTranslate("Export DICOMDIR"), "%s",
                          OSPTranslate("All of the images were exported to the DICOMDIR").GetString());
        ResumeViews();
        return;
    }
    CSelectCompressionDlg compression(this);
    compression.m_compression = theConfiguration.m_exportCompression;
    if (compression.DoModal() != IDOK) {
        chosen.RemoveAll();
        ResumeViews();
        return;
    }
    const int32_t kind = compression.m_compression;
    theConfiguration.Change([kind](CProgramConfigurationFields& f) { f.m_exportCompression = kind; });
    unsigned long exported = 0, failed = 0;
    MediaFileNumbers numbers;
    const INT_PTR count = chosen.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        status.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        const qm::pages::MediaExportResult result =
            qm::pages::ExportImageToMedia(folder, held, *chosen[i], kind, numbers);
        if (result == qm::pages::MediaExportResult::Held)
            continue;
        if (result == qm::pages::MediaExportResult::NoCopy) {
            if (!OSPMessageBoxYesNo(OSPTranslate("Export DICOMDIR Error"), "%s",
                                    OSPTranslate("An image could not be exported to the target directory.  A copy of "
                                                 "the image could not be created?")
                                        .GetString())) {
                OSPLastError = OSPTranslate("The user cancelled the operation.");
                chosen.RemoveAll();
                ResumeViews();
                return;
            }
            continue;
        }
        if (result == qm::pages::MediaExportResult::WriteFailed) {
            ++failed;
            if (!OSPMessageBoxYesNo(OSPTranslate("Export DICOMDIR Error"),
                                    OSPTranslate("An image could not be exported to the target directory.  %s\n\nDo "
                                                 "you want to continue?")
                                        .GetString(),
                                    GetKoLastErrorMessage().GetString())) {
                OSPLastError = OSPTranslate("The user cancelled the operation.");
                chosen.RemoveAll();
                ResumeViews();
                return;
            }
            continue;
        }
        ++exported;
    }
    // Each image moved the bar to its start; the closing boxes below are
    // shown while the bar still is, so it is full once the last one is done.
    status.SetPosition(1.0);
    chosen.RemoveAll();
    // An image that could not be written is not on the medium: the closing
    // box says so instead of reporting a complete DICOMDIR.
    CString failures;
    failures.Format(OSPTranslate("%lu image(s) could not be exported.").GetString(), failed);
    if (exported == 0) {
        OSPMessageBoxInfo(OSPTranslate("Export DICOMDIR"), "%s",
                          failed > 0 ? failures.GetString()
                                     : OSPTranslate("All of the images were exported to the DICOMDIR").GetString());
        ResumeViews();
        return;
    }
    BOOL renamed = FALSE;
    if (!WriteDicomDirectory(folder, renamed, nullptr)) {
        OSPMessageBoxInfo(OSPTranslate("Export DICOMDIR Error"),
                          OSPTranslate("The DICOMDIR could not be exported.  %s").GetString(),
                          GetKoLastErrorMessage().GetString());
        ResumeViews();
        return;
    }
    const CString done =
        renamed ? OSPTranslate("DICOMDIR Created!  Please note that one or more file's filenames have been changed to "
                               "conform to the DICOMDIR file specifications.  When copying the DICOMDIR, please be "
                               "sure to only copy over those files.")
                : OSPTranslate("DICOMDIR Created!");
    OSPMessageBoxInfo(OSPTranslate("Make DICOMDIR"), "%s",
                      failed > 0 ? (done + "\n\n" + failures).GetString() : done.GetString());
    ResumeViews();
}
