#include "import_export/document_template.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "annotations/label_manager.h"
#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/teeth_coding.h"
#include "imaging/bmp_file.h"
#include "imaging/image.h"
#include "imaging/resize.h"
#include "import_export/temporary_target.h"
#include "pages/document_templates.h"
#include "platform/ole_date_time.h"
#include "utility/file_names.h"
#include "utility/folders_names.h"
#include "utility/folders_scan.h"
#include "utility/id_masker.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/shell_open.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/string_array.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kDocumentTemplatePatientName = 0x00100010, kPatientId = 0x00100020, kPatientSex = 0x00100040,
                   kModality = 0x00080060, kImageComments = 0x00204000;
constexpr UINT kGroupBitmap = 646, kTemplateBitmap = 647, kSwitchBitmap = 24029;
constexpr COLORREF kDocumentTemplateMagenta = RGB(255, 0, 255);
constexpr COLORREF kTemplateTextColour = 0x800000;
constexpr DWORD kLargestSide = 1750;

BOOL DocumentTemplateFail(const char* text)
{
    OSPLastError = OSPTranslate(text);
    return FALSE;
}

CString FileName(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

CString Stem(const CString& path)
{
    const CString name = FileName(path);
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

CString Extension(const CString& path)
{
    const CString name = FileName(path);
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Mid(dot + 1) : CString();
}

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : CString(slash == 0 ? "/" : ".");
}

bool IsTemplateFile(const CString& path)
{
    const CString extension = Extension(path);
    for (const char* known : {"DOC", "DOCX", "DOT", "DOTX"})
        if (extension.CompareNoCase(known) == 0)
            return true;
    return false;
}

// Regular files only: a link is removed as a link, never followed, and
// folders stay.
void ClearRegularFiles(const CString& folder)
{
    DIR* directory = ::opendir(folder);
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat status;
        if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
    ::closedir(directory);
}

// The template copied whole under a temporary name and then renamed, so an
// existing document of that name is never left half-written.
BOOL CopyTemplate(const CString& source, const CString& target)
{
    qm::import_export::TemporaryTarget temporary(target);
    if (!temporary.IsReady())
        return DocumentTemplateFail("The document template could not be copied.");
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(source, "rb"), &std::fclose);
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(temporary.Path(), "wb"), &std::fclose);
    if (!in || !out)
        return DocumentTemplateFail("The document template could not be copied.");
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        if (std::fwrite(buffer, 1, count, out.get()) != count)
            return DocumentTemplateFail("The document template could not be copied.");
    if (std::ferror(in.get()) || std::fflush(out.get()) != 0)
        return DocumentTemplateFail("The document template could not be copied.");
    out.reset();
    if (!temporary.Commit())
        return DocumentTemplateFail("The document template could not be copied.");
    // The copy of a read-only template must be writable by the word processor.
    struct stat status;
    if (::stat(target, &status) == 0)
        ::chmod(target, status.st_mode | S_IWUSR);
    return TRUE;
}

CString FormatLongDate(DATE value)
{
    return value == 0.0 ? CString() : COleDateTime(value).Format("%B %d, %Y");
}

}  // namespace

CDocumentTemplate::CDocumentTemplate() = default;

void CDocumentTemplate::LoadTemplates()
{
    m_templates.RemoveAll();
    const CString folder = theConfiguration.GetBinFolder() + "/DocumentTemplates";
    CStringArray found;
    OSPFindFiles(folder, "*", found, FALSE, TRUE);
    for (INT_PTR i = 0; i < found.GetSize(); ++i)
        if (IsTemplateFile(found[i]))
            m_templates.Add(found[i]);
    OSPSortStringArray(m_templates);

    CString base = OSPGetProgramDataFolder();
    if (base.IsEmpty())
        base = "/var/lib";
    m_workingFolder = base + "/Orvane/QuillmossKRM/KRMDocumentTemplateWIP";
    std::error_code error;
    std::filesystem::create_directories(m_workingFolder.GetString(), error);
    if (!OSPFolderExists(m_workingFolder))
        OSPMessageBoxWarning(OSPTranslate("Directory Creation Error"),
                             OSPTranslateFormat("Unable to create document working directory:\n\n%s"),
                             m_workingFolder.GetString());
}

CString CDocumentTemplate::GetTemplateName(INT_PTR index) const
{
    if (index < 0 || index >= m_templates.GetSize())
        return "<Unknown Document>";
    return Stem(m_templates[index]);
}

void CDocumentTemplate::AddTemplateMenu(COCTRLPGraphicButtonListCtrl* list) const
{
    if (!list || m_templates.IsEmpty())
        return;
    if (list->GetCount() > 0)
        list->AddSeparator(6, 0);
    list->AddButtonWithSubList(kDocumentTemplateGroupId, kGroupBitmap, OSPTranslate("Document Template"), "", 0, TRUE,
                               0, 0, nullptr, nullptr, kDocumentTemplateMagenta);
    COCTRLPGraphicButtonListCtrl* sub = list->GetSubList(kDocumentTemplateGroupId);
    if (!sub)
        return;
    sub->AddButton(kIncludeLabelsInDocumentsId, kSwitchBitmap,
                   OSPTranslate("ON - Include Image Labels In Document Templates"), "", 0, TRUE, 0, 0, nullptr,
                   nullptr, kDocumentTemplateMagenta);
    sub->AddSeparator(6, 0);
    const INT_PTR count = std::min<INT_PTR>(m_templates.GetSize(), kLastDocumentTemplateId - kDocumentTemplateGroupId + 1);
    for (INT_PTR i = 0; i < count; ++i) {
        const UINT id = kDocumentTemplateGroupId + static_cast<UINT>(i);
        sub->AddButton(id, kTemplateBitmap, GetTemplateName(i), "", 0, TRUE, kTemplateTextColour, 0, nullptr, nullptr,
                       kDocumentTemplateMagenta);
        sub->SetButtonData(id, static_cast<DWORD>(i));
    }
    UpdateLabelMenuItem(list, RGB(255, 255, 160));
}

void CDocumentTemplate::UpdateLabelMenuItem(COCTRLPGraphicButtonListCtrl* list, COLORREF mark) const
{
    COCTRLPGraphicButtonListCtrl* owner = list ? list->FindListOfId(kIncludeLabelsInDocumentsId) : nullptr;
    if (!owner)
        return;
    const bool on = theConfiguration.m_includeLabelsInDocumentTemplates != 0;
    owner->SetButtonText(kIncludeLabelsInDocumentsId,
                         OSPTranslate(on ? "ON - Include Image Labels In Document Templates"
                                         : "OFF - Include Image Labels In Document Templates"));
    owner->SetButtonBackground(kIncludeLabelsInDocumentsId, on ? mark : OSP_NO_COLOR);
}

BOOL CDocumentTemplate::SpawnDocumentForImage(INT_PTR index, CKoDicomImageWrapper* wrapper)
{
    if (!wrapper)
        return DocumentTemplateFail("An invalid image was specified and cannot be bridged to a document.");
    CKoDicomImageWrapperList images;
    images.Add(wrapper);
    const BOOL spawned = SpawnDocument(index, images);
    images.RemoveAll();
    return spawned;
}

BOOL CDocumentTemplate::SpawnDocumentForList(INT_PTR index, CKoDicomImageWrapperList* list, BOOL selectedOnly,
                                             BOOL allWhenNone)
{
    if (!list)
        return DocumentTemplateFail("An invalid image list was specified and cannot be bridged to a document.");
    CKoDicomImageWrapperList images;
    if (selectedOnly)
        list->CollectSelected(&images, FALSE, 0, nullptr);
    else
        for (INT_PTR i = 0; i < list->GetCount(); ++i)
            images.Add(list->GetAt(i));
    if (images.GetCount() == 0 && selectedOnly && allWhenNone)
        for (INT_PTR i = 0; i < list->GetCount(); ++i)
            images.Add(list->GetAt(i));
    BOOL spawned = FALSE;
    if (images.GetCount() == 0)
        spawned = DocumentTemplateFail("No relevant images could be found in the list of images.");
    else
        spawned = SpawnDocument(index, images);
    images.RemoveAll();
    return spawned;
}

BOOL CDocumentTemplate::SpawnDocument(INT_PTR index, CKoDicomImageWrapperList& images)
{
    m_lastDocument.Empty();
    if (images.GetCount() == 0)
        return DocumentTemplateFail("No images were specified for the spawned document.");
    if (index < 0 || index >= m_templates.GetSize())
        return DocumentTemplateFail("An invalid document template index was specified.");
    images.Sort(WrapperSortAscending);
    if (images.GetCount() > 1 && m_order && !m_order(images))
        return DocumentTemplateFail("The user cancelled the operation.");

    const CString templatePath = m_templates[index];
    struct Settings {
        int32_t temporary;
        CString saveFolder;
    };
    const Settings s = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Settings{f.m_documentTemplateTemporaryFile, f.m_documentTemplateFolder};
    });
    CString folder, document;
    if (s.temporary) {
        ClearRegularFiles(m_workingFolder);
        folder = m_workingFolder;
        document = OSPMakeUniqueFilePath(folder, Stem(templatePath), Extension(templatePath));
    } else {
        if (!OSPFolderExists(s.saveFolder))
            return DocumentTemplateFail("An invalid path was specified for the spawned document location. Please verify that a valid "
                        "path is specified in the Preferences.");
        folder = s.saveFolder;
        document = OSPMakeUniqueFilePath(folder, BuildDocumentName(templatePath, images.GetAt(0)),
                                         Extension(templatePath));
    }
    if (!CopyTemplate(templatePath, document))
        return FALSE;
    m_lastDocument = document;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        WriteItemFiles(folder, static_cast<unsigned long>(i + 1), images.GetAt(i));
    return OpenInWordProcessor(document);
}

CString CDocumentTemplate::BuildDocumentName(const char* templatePath, const CKoDicomImageWrapper* first) const
{
    const int32_t format = theConfiguration.m_documentTemplateFileNameFormat;
    const CString time = COleDateTime::GetCurrentTime().Format(format == 1 ? "%Y-%m-%d %H-%M" : "%m-%d-%Y %H-%M");
    CString given, family;
    if (first)
        ParsePersonName(GetDicomString(*first, kDocumentTemplatePatientName, FALSE, ""), given, family);
    CString name;
    if (format == 2)
        name.Format("%s-%s %s %s", family.GetString(), given.GetString(), templatePath, time.GetString());
    else if (format == 3)
        name.Format("%s-%s %s %s", given.GetString(), family.GetString(), templatePath, time.GetString());
    else
        name.Format("%s  %s", templatePath, time.GetString());
    return name;
}

CString CDocumentTemplate::BuildItemText(const CKoDicomImageWrapper& wrapper)
{
    CString given, family;
    ParsePersonName(GetDicomString(wrapper, kDocumentTemplatePatientName, FALSE, ""), given, family);
    const CString masked = OSPGetIDMasker().MaskID(GetDicomString(wrapper, kPatientId, FALSE, ""));
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(wrapper);
    CString teethText;
    OSPGetTeethDescription(teethText, &teeth, "", "");
    const CString modality = GetDicomString(wrapper, kModality, FALSE, "");
    CString kind;
    const BOOL ghosted = IsImageGhosted(wrapper), retaken = IsImageRetaken(wrapper);
    if (ghosted && retaken)
        kind = "Ghosted - Retaken";
    else if (ghosted)
        kind = "Ghosted";
    else if (retaken)
        kind = "Retaken";
    else
        kind = "Original";
    if (IsImageDerived(wrapper))
        kind += " - Derivative";
    CString comments = GetDicomString(wrapper, kImageComments, TRUE, "");
    comments.Replace("\n", " - ");
    comments.Replace("\r", " ");
    const CString lines[] = {"Version 2.0",
                             given,
                             family,
                             masked,
                             masked,
                             teethText,
                             modality,
                             modality,
                             kind,
                             FormatLongDate(GetPatientBirthDateTime(wrapper)),
                             GetDicomString(wrapper, kPatientSex, FALSE, ""),
                             FormatLongDate(GetImageDateTime(wrapper)),
                             comments};
    CString text;
    for (const CString& line : lines)
        text += line + "\n";
    return text;
}

BOOL CDocumentTemplate::SaveItemBitmap(const char* path, const COIPImage* image)
{
    COSPStatusIndicator level(OSPTranslate("Creating WORD Image File ..."));
    std::unique_ptr<COIPImage> written;
    const DWORD larger = std::max(image->GetWidth(), image->GetHeight());
    if (theConfiguration.m_documentTemplateLargeImages && larger > kLargestSide)
        written.reset(OIPResize(image, static_cast<double>(kLargestSide) / larger, OSP_NO_COLOR, nullptr));
    else
        written.reset(image->Clone(TRUE));
    if (!written)
        return DocumentTemplateFail("The image could not be prepared for the document.");
    // Written at 1 dot per inch; the copy carries it, the image keeps its own.
    written->SetResolution(1, 1);
    qm::import_export::TemporaryTarget temporary(path);
    if (!temporary.IsReady())
        return DocumentTemplateFail("The image file for the document could not be created.");
    COIPBmpImageWrite writer;
    if (!writer.Write(temporary.Path(), written.get(), COSPStatus::GetPositionCallback(level.GetLevel())))
        return FALSE;
    return temporary.Commit() ? TRUE : DocumentTemplateFail("The image file for the document could not be created.");
}

BOOL CDocumentTemplate::WriteItemFiles(const char* folder, unsigned long number, CKoDicomImageWrapper* wrapper)
{
    if (!wrapper)
        return DocumentTemplateFail("An invalid image was specified and cannot be bridged to a document.");
    if (wrapper->LoadImages(nullptr) == 0 || !wrapper->GetFrameImage(0))
        return DocumentTemplateFail("No image could be extracted from the DICOM image.");
    const COIPImage* frame = wrapper->GetFrameImage(0);
    std::unique_ptr<COIPImage> labelled;
    if (theConfiguration.m_includeLabelsInDocumentTemplates) {
        COIPImage* copy = frame->Clone(TRUE);
        if (copy) {
            CLabelManagerImg labels;
            LoadImageLabels(*wrapper, labels);
            labels.RenderIntoImage(&copy, nullptr);
            labelled.reset(copy);
        }
    }
    CString item;
    item.Format("Item%lu", number);
    CString bitmap, dat;
    bitmap.Format("%s/%s.BMP", folder, item.GetString());
    dat.Format("%s/%s.DAT", folder, item.GetString());
    if (!SaveItemBitmap(bitmap, labelled ? labelled.get() : frame))
        return FALSE;
    const CString text = BuildItemText(*wrapper);
    qm::import_export::TemporaryTarget temporary(dat);
    FILE* file = temporary.IsReady() ? std::fopen(temporary.Path(), "wb") : nullptr;
    if (!file)
        return DocumentTemplateFail("A DAT file could not be created for the saved image.");
    const bool written = std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), file) ==
                         static_cast<size_t>(text.GetLength());
    if (std::fclose(file) != 0 || !written || !temporary.Commit())
        return DocumentTemplateFail("A DAT file could not be created for the saved image.");
    return TRUE;
}

BOOL CDocumentTemplate::OpenInWordProcessor(const char* document)
{
    const CString program = theConfiguration.m_documentTemplateFileName;
    // The setting names the program by its Windows name: an existing file
    // with the extension EXE (a site's wrapper script is named so too).
    if (Extension(program).CompareNoCase("EXE") != 0 || !OSPIsExecutable(program))
        return DocumentTemplateFail("An invalid file was specified for the Microsoft Word executable file.  Please verify that a "
                    "valid Microsoft Word executable file is specified in the Preferences.");
    CString parameters;
    parameters.Format("\"%s\" /m \"OrvaneAutoRun\"", document);
    COSPShellExecute shell;
    return shell.Open(program, parameters, FolderOf(program), SW_SHOWNORMAL);
}

CDocumentTemplate& TheDocumentTemplates()
{
    static CDocumentTemplate templates;
    return templates;
}
