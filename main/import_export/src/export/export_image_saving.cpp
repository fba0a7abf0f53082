/*
 * Turns a loaded image or dataset into an export file, as a picture or as DICOM. On one path
 * PrepareImageForExport filters, crops and resizes a private copy, and SaveExportImage then writes
 * that copy as a picture or as a derived DICOM instance. On the other, SaveExportDataset writes
 * the stored dataset without rendering it and can split its frames. Both leave the source dataset
 * alone by working on clones, whereas SaveImageFileOfWrapper saves the wrapper itself. The saving
 * functions return FALSE on failure, with the reason as a rule in OSPLastError.
 */
#include "import_export/export_image_saving.h"

#include <cstdlib>
#include <memory>

#include "capture/real_time_filter.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/acquisition_context.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_attributes.h"
#include "dicom_adapters/image_completion.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/multi_frame_series.h"
#include "dicom_adapters/xml_export.h"
#include "imaging/bmp_file.h"
#include "imaging/crop.h"
#include "imaging/image.h"
#include "imaging/jpeg_file.h"
#include "imaging/resize.h"
#include "imaging/tiff_file.h"
#include "import_export/temporary_target.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

constexpr unsigned kXmlDetail = 7;
constexpr uint32_t kMediaStorageSopInstanceUid = 0x00020003;
constexpr uint32_t kExportImageSavingSopInstanceUid = 0x00080018;
constexpr const char* kInvalidDicom = "An invalid DICOM image was encountered";
constexpr const char* kNoMemory =
    "Not enough memory was available in order to export the image.  Please retry the operation.";

BOOL Fail(const char* text)
{
    OSPLastError = OSPTranslate(text);
    return FALSE;
}

BOOL FailToPlace(const char* path)
{
    OSPLastError.Format(OSPTranslate("The file %s could not be written."), path);
    return FALSE;
}

bool ExportImageSavingIsDicomFormat(int32_t format) { return format == 3 || format == 4; }

// The double negation asks the wrapper whether it holds a dataset, as a non-null wrapper may be
// empty.
bool HasDataset(const CKoDicomImageWrapper* wrapper) { return wrapper && !!*wrapper; }

OSPPositionCallback Progress(const COSPStatusIndicator& level) { return COSPStatus::GetPositionCallback(level.GetLevel()); }

// A picture file in one of the three picture formats, through a temporary file.
BOOL WritePicture(const char* path, const COIPImage* image, int32_t format, OSPPositionCallback progress)
{
    // Commit runs only after a complete write; when a writer fails, its own text in OSPLastError
    // is left for the caller.
    TemporaryTarget temporary(path);
    if (!temporary.IsReady())
        return FailToPlace(path);
    COIPImage* pixels = const_cast<COIPImage*>(image);
    BOOL written = FALSE;
    if (format == 1) {
        COIPTiffImageWrite writer;
        written = writer.Write(temporary.Path(), pixels, progress);
    } else if (format == 2) {
        COIPBmpImageWrite writer;
        written = writer.Write(temporary.Path(), pixels, progress);
    } else {
        // Format 0 and unknown codes end here, matching the JPG default of GetExportFileExtension.
        COIPJpegImageWrite writer;
        written = writer.Write(temporary.Path(), pixels, 100, progress);
    }
    if (!written)
        return FALSE;
    return temporary.Commit() ? TRUE : FailToPlace(path);
}

// The companion information file; its failure leaves the export standing.
void WriteXmlInformation(const CKoDicomImageWrapper* wrapper, const char* exportPath)
{
    const bool wanted =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_exportXmlImageInformation != 0; });
    if (!wanted || !HasDataset(wrapper))
        return;
    // The suffix goes after the full name: /out/Doe.JPG gets /out/Doe.JPG_XML_DICOM_Info, so
    // exports that differ only in extension keep separate companions.
    CString xmlPath;
    xmlPath.Format("%s_XML_DICOM_Info", exportPath);
    TemporaryTarget temporary(xmlPath);
    // The export itself is already saved, so the error text is put back to what it was before the
    // XML step.
    const CString kept = OSPLastError;
    if (temporary.IsReady() && ExportDicomToXml(*wrapper, temporary.Path(), kXmlDetail))
        temporary.Commit();
    OSPLastError = kept;
}

// Works on clones of both the dataset and the pixels, so the caller keeps its wrapper and prepared
// image unchanged.
BOOL SaveDerivedDicom(const COIPImage* prepared, CKoDicomImageWrapper* wrapper, const char* path)
{
    if (!HasDataset(wrapper))
        return Fail(kInvalidDicom);
    Ko::Dicom::Dataset clone = wrapper->Clone();
    std::unique_ptr<COIPImage> copy(prepared->Clone(TRUE));
    if (!clone || !copy)
        return Fail(kNoMemory);
    const int32_t compression =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_exportCompression; });
    CKoDicomImageWrapper temporary;
    temporary.Attach(clone);
    // The copy is released to SetImage, so this function no longer owns it. A text already in
    // OSPLastError is kept as the more exact one; the memory message only fills an empty one.
    if (!temporary.SetImage(copy.release(), compression))
        return OSPLastError.IsEmpty() ? Fail(kNoMemory) : FALSE;
    RemoveAcquisitionContext(temporary);
    CompleteImageDataset(temporary);
    if (!MakeDerivedInstance(temporary, FALSE, nullptr))
        return Fail(kInvalidDicom);
    // A file meta group carried over from the source would still name the
    // source instance.
    if (!!FindDicomElement(temporary, kMediaStorageSopInstanceUid))
        SetDicomString(temporary, kMediaStorageSopInstanceUid, GetDicomString(temporary, kExportImageSavingSopInstanceUid, FALSE, ""),
                       TRUE);
    return temporary.SaveAs(path);
}

}  // namespace

// Returns a new image that the caller must delete, or null. The steps run as filter, crop, resize,
// so the selection is in pixels of the unresized image and the resize box bounds the cropped
// section. A failed crop or resize warns the user before giving null; a null image or failed clone
// gives null silently.
COIPImage* PrepareImageForExport(const COIPImage* image, CKoDicomImageWrapper* wrapper, const RECT& selection,
                                 BOOL applyRealTimeFilter)
{
    if (!image)
        return nullptr;
    struct Settings {
        int32_t withFilters, selected, resize, width, height;
        int64_t filterKey;
    };
    const Settings s = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Settings{f.m_exportWithRealTimeFilters, f.m_exportSelectedSection, f.m_exportResize,
                        f.m_exportResizeWidth, f.m_exportResizeHeight, f.m_defaultRealTimeFilterId};
    });
    std::unique_ptr<COIPImage> current(image->Clone(TRUE));
    if (!current)
        return nullptr;

    if (applyRealTimeFilter && s.withFilters && s.filterKey != 0) {
        COSPStatusIndicator level(OSPTranslate("Generating Filtered Image"));
        tagImageAttributes record;
        CString fileName;
        if (HasDataset(wrapper)) {
            FillImageAttributes(*wrapper, record);
            fileName = wrapper->fileName;
        }
        CString outputName;
        COIPImage* filtered = ApplyRealTimeFilterOrAutoEnhancement(static_cast<uint64_t>(s.filterKey), FALSE,
                                                                   current.get(), fileName, &record, outputName,
                                                                   Progress(level));
        // A filter that yields nothing is not an error: the export goes on with the unfiltered
        // copy.
        if (filtered)
            current.reset(filtered);
    }

    const bool hasSelection = selection.right > selection.left && selection.bottom > selection.top;
    if (hasSelection && s.selected) {
        // The selection excludes its right and bottom edge, while OIPCrop is given the last column
        // and row: left 10 and right 110 pass 10 and 109, which is 100 columns.
        COIPImage* cropped =
            OIPCrop(current.get(), selection.left, selection.top, selection.right - 1, selection.bottom - 1, nullptr);
        if (!cropped) {
            OSPMessageBoxWarning(OSPTranslate("Unable To Export Image"), "%s",
                                 OSPTranslate("The selected portion of the image could NOT be extracted from the "
                                              "original image.")
                                     .GetString());
            return nullptr;
        }
        current.reset(cropped);
    }

    // ExportSettingsChangePixels and the export dialog repeat this limit of 50; change them
    // together, or their answers no longer match the written image.
    if (s.resize && s.width >= 50 && s.height >= 50) {
        COIPImage* resized =
            OIPResizeToFit(current.get(), static_cast<DWORD>(s.width), static_cast<DWORD>(s.height), nullptr);
        if (!resized) {
            OSPMessageBoxWarning(OSPTranslate("Unable To Export Image"), "%s",
                                 OSPTranslate("The image size was unable to be adjusted before it could be exported.")
                                     .GetString());
            return nullptr;
        }
        current.reset(resized);
    }
    return current.release();
}

BOOL SaveExportImage(const COIPImage* prepared, CKoDicomImageWrapper* wrapper, const char* path)
{
    if (!prepared || !path || !*path)
        return Fail(kNoMemory);
    // The format comes from the settings, not from the ending of path, so path should have been
    // built under the same setting.
    const int32_t format =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_exportFileFormat; });
    COSPStatusIndicator level(OSPTranslate("Saving Image"));
    const BOOL saved = ExportImageSavingIsDicomFormat(format) ? SaveDerivedDicom(prepared, wrapper, path)
                                             : WritePicture(path, prepared, format, Progress(level));
    // The companion describes the source dataset in wrapper, not the derived copy just written.
    if (saved)
        WriteXmlInformation(wrapper, path);
    return saved;
}

// Gives the stored bits of a single-sample image deeper than 8 bits, otherwise 0: 12 gives 12 and
// 8 gives 0, as does a missing dataset or more than one sample per pixel. An absent samples
// element counts as one.
uint32_t DeepStoredBits(const CKoDicomImageWrapper* wrapper)
{
    if (!HasDataset(wrapper))
        return 0;
    const Ko::Dicom::Dataset& d = *wrapper;
    const CString samples = GetDicomString(d, 0x00280002, FALSE, "");
    if (!samples.IsEmpty() && std::atoi(samples) != 1)
        return 0;
    const int bits = std::atoi(GetDicomString(d, 0x00280101, FALSE, ""));
    return bits > 8 ? static_cast<uint32_t>(bits) : 0;
}

// Covers resizing and filtering only; a crop depends on the selection in the image and is not
// counted here.
bool ExportSettingsChangePixels()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& f) {
        const bool resized = f.m_exportResize && f.m_exportResizeWidth >= 50 && f.m_exportResizeHeight >= 50;
        const bool filtered = f.m_exportWithRealTimeFilters && f.m_defaultRealTimeFilterId != 0;
        return resized || filtered;
    });
}

// Unlike SaveDerivedDicom, this neither puts in a rendered image nor calls MakeDerivedInstance.
// Recompression and clean-up happen on the clone, so the caller's dataset does not see them.
BOOL SaveExportDataset(CKoDicomImageWrapper* wrapper, const char* path, BOOL splitFrames)
{
    struct Settings {
        int32_t format, compression, split;
    };
    const Settings s = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Settings{f.m_exportFileFormat, f.m_exportCompression, f.m_exportSplitMultiFrameCt};
    });
    if (!ExportImageSavingIsDicomFormat(s.format))
        return Fail("An invalid export format was specified");
    if (!HasDataset(wrapper))
        return Fail(kInvalidDicom);
    Ko::Dicom::Dataset clone = wrapper->Clone();
    if (!clone)
        return Fail(kNoMemory);
    COSPStatusIndicator level(OSPTranslate("Saving Image"));
    if (!ChangeImageCompression(clone, s.compression))
        return OSPLastError.IsEmpty() ? Fail(kInvalidDicom) : FALSE;
    CKoDicomImageWrapper temporary;
    temporary.Attach(clone);
    RemoveAcquisitionContext(temporary);
    CompleteImageDataset(temporary);
    // BuildExportFileName joins the same setting with its splitProbe; splitFrames must agree with
    // that flag, or the name it tested is not the one written.
    if (s.split && splitFrames) {
        level.SetCaption(OSPTranslate("Splitting Frames"));
        const CString full(path);
        const int slash = full.ReverseFind('/');
        const int dot = full.ReverseFind('.');
        // The path /out/Doe.DCM divides into /out, Doe and DCM. With no slash in it, slash is -1,
        // which selects the current folder and lets Mid start at 0.
        const CString folder = slash >= 0 ? full.Left(slash) : CString(".");
        const CString name = full.Mid(slash + 1, (dot > slash ? dot : full.GetLength()) - slash - 1);
        const CString extension = dot > slash ? full.Mid(dot + 1) : CString();
        // A split export ends here and writes no XML companion.
        return SplitMultiFrameDataset(temporary, folder, name, extension, Progress(level), FALSE, s.compression);
    }
    if (!temporary.SaveAs(path))
        return FALSE;
    WriteXmlInformation(wrapper, path);
    return TRUE;
}

// Writes to a given path with no filter, crop, derived instance or XML companion. The DICOM
// formats save the dataset as it stands; the picture formats take frame 0 alone.
BOOL SaveImageFileOfWrapper(const char* path, CKoDicomImageWrapper* wrapper, int32_t format)
{
    if (!wrapper || !path || !*path)
        return Fail(kInvalidDicom);
    COSPStatusIndicator level(OSPTranslate("Saving Image"));
    if (ExportImageSavingIsDicomFormat(format)) {
        if (!HasDataset(wrapper))
            return Fail("An invalid DICOM image was encountered.");
        if (!wrapper->SaveAs(path)) {
            OSPLastError.Format(OSPTranslate("The corresponding image file could not be saved. %s. Please retry the "
                                             "operation at a later time."),
                                GetKoLastErrorMessage().GetString());
            return FALSE;
        }
        return TRUE;
    }
    if (wrapper->LoadImages(Progress(level)) == 0 || !wrapper->GetFrameImage(0))
        return FALSE;
    return WritePicture(path, wrapper->GetFrameImage(0), format, Progress(level));
}

// Yields the codes that WritePicture and ExportImageSavingIsDicomFormat test. Case is ignored, so
// scan.tif and scan.TIFF both give 1. The result 0 covers JPEG names as well as a null path, a
// missing extension and unknown ones, so a caller cannot tell these apart.
int32_t GetExportFormatForPath(const char* path)
{
    CString text(path ? path : "");
    const int slash = text.ReverseFind('/');
    const int dot = text.ReverseFind('.');
    CString extension = dot > slash ? text.Mid(dot + 1) : CString();
    extension.MakeUpper();
    if (extension == "TIF" || extension == "TIFF")
        return 1;
    if (extension == "BMP")
        return 2;
    if (extension == "DIC")
        return 3;
    if (extension == "DCM")
        return 4;
    return 0;
}

}  // namespace qm::import_export
