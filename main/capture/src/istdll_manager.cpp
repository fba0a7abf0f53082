#include "capture/istdll_manager.h"

#include <algorithm>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/ko_error_text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility/file_names.h"
#include "utility/folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility/version_info.h"

namespace qm::capture {

namespace {

constexpr int kTextBufferSize = 1024;
constexpr int32_t kExplicitLittleEndian = 0;
constexpr int32_t kJpegBaseline = 3;

int32_t ExportCompression()
{
    return theConfiguration.m_compressExportedDicom ? kJpegBaseline : kExplicitLittleEndian;
}

void CannotCreateFolder()
{
    OSPMessageBoxWarning(OSPTranslate("Cannot Create Directory"), "%s",
                         OSPTranslate("A directory could not be created to satisfy this request.  Please be sure "
                                      "that you have proper permissions to create directories in the application "
                                      "directory and then retry the operation.")
                             .GetString());
}

bool MakeFolder(const char* path) { return OSPFolderExists(path) || OSPCreateFolderPath(path); }

CString FileNamePart(const char* path)
{
    const CString text(path);
    return text.Mid(std::max(text.ReverseFind('/'), text.ReverseFind('\\')) + 1);
}

}  // namespace

CISTDLLObject::CISTDLLObject(const char* path) : m_library(path) {}

CISTDLLObject::~CISTDLLObject() { Unload(); }

void CISTDLLObject::ClearExports()
{
    m_getErrorMessage = m_getExtendedVersion = m_getDescriptiveName = m_getDescription = nullptr;
    m_setMainWindow = nullptr;
    m_setTranslateCallback = nullptr;
    m_setStorageDirectory = nullptr;
    m_displayOptions = m_setOptions = m_finalize = nullptr;
    m_processImages = nullptr;
    m_processFiles = nullptr;
}

BOOL CISTDLLObject::Mount()
{
    if (m_library.IsLoaded())
        return TRUE;
    ClearExports();
    if (!m_library.Load(kISTDLLMountTexts))
        return FALSE;
    const CExtensionLibrary& l = m_library;
    m_getErrorMessage = l.BindAs<ISTDLLTextProc>("ISTDLLGetErrorMessage");
    m_getExtendedVersion = l.BindAs<ISTDLLTextProc>("ISTDLLGetExendedVersionInformation");
    m_getDescriptiveName = l.BindAs<ISTDLLTextProc>("ISTDLLGetDescriptiveName");
    m_getDescription = l.BindAs<ISTDLLTextProc>("ISTDLLGetDescription");
    m_setMainWindow = l.BindAs<ISTDLLSetMainWindowProc>("ISTDLLSetMainWindow");
    m_setTranslateCallback = l.BindAs<ISTDLLSetTranslateCallbackProc>("ISTDLLSetTranslateCallback");
    m_setStorageDirectory = l.BindAs<ISTDLLSetStorageDirectoryProc>("ISTDLLSetStorageDirectory");
    m_displayOptions = l.BindAs<ISTDLLVoidProc>("ISTDLLDisplayOptions");
    m_processImages = l.BindAs<ISTDLLProcessImagesProc>("ISTDLLProcessImages");
    m_setOptions = l.BindAs<ISTDLLVoidProc>("ISTDLLSetOptions");
    m_finalize = l.BindAs<ISTDLLVoidProc>("ISTDLLFinialize");
    m_processFiles = l.BindAs<ISTDLLProcessFilesProc>("ISTDLLProcessFiles");
    if (m_setMainWindow) {
        CWnd* main = AfxGetMainWnd();
        m_setMainWindow(main ? main->GetSafeHwnd() : nullptr);
    }
    if (m_setTranslateCallback)
        m_setTranslateCallback(OSPTranslateIntoBuffer);
    if (m_setStorageDirectory)
        m_setStorageDirectory(theConfiguration.GetConfigsFolder(), theConfiguration.GetConfigurationName());
    return TRUE;
}

void CISTDLLObject::Unload()
{
    m_library.Free();
    ClearExports();
}

// Ended by the host whatever the plug-in writes.
CString CISTDLLObject::FixedText(ISTDLLTextProc proc)
{
    std::vector<char> buffer(kTextBufferSize, 0);
    proc(buffer.data(), kTextBufferSize);
    buffer[kTextBufferSize - 1] = 0;
    return CString(buffer.data());
}

CString CISTDLLObject::GetDescriptiveName()
{
    return Mount() && m_getDescriptiveName ? FixedText(m_getDescriptiveName) : CString("<Unknown>");
}

CString CISTDLLObject::GetDescription()
{
    return Mount() && m_getDescription ? FixedText(m_getDescription) : CString("<Unknown>");
}

CString CISTDLLObject::GetExtendedVersion()
{
    return Mount() && m_getExtendedVersion ? FixedText(m_getExtendedVersion) : CString();
}

CString CISTDLLObject::GetErrorMessage()
{
    if (!Mount() || !m_getErrorMessage)
        return CString();
    const int length = m_getErrorMessage(nullptr, 0);
    if (length <= 0)
        return CString();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    m_getErrorMessage(buffer.data(), length);
    buffer[static_cast<size_t>(length)] = 0;
    return CString(buffer.data());
}

CString CISTDLLObject::GetVersionText()
{
    CString text = OSPGetFileVersionText(GetPath());
    const CString extended = GetExtendedVersion();
    if (!extended.IsEmpty())
        text += " / " + extended;
    return text;
}

void CISTDLLObject::DisplayOptions()
{
    if (Mount() && m_displayOptions)
        m_displayOptions();
}

CString CISTDLLObject::GetHandOverRoot()
{
    CString root;
    root.Format("%s/%s", theConfiguration.GetBinFolder().GetString(), "ISTDLLImages");
    if (!MakeFolder(root)) {
        CannotCreateFolder();
        return CString();
    }
    return root;
}

void CISTDLLObject::ReportRefusal()
{
    OSPMessageBoxInfo(OSPTranslate("Unable To Complete Request"), "%s",
                      OSPTranslate("The selected IST extension could not process the request for it is missing the "
                                   "appropriate process entry point.  Please consult the distributor of this "
                                   "extension concerning this error.")
                          .GetString());
}

namespace {

// A new "ISTDLL.TMP", "ISTDLL_2.TMP" ... in the root; empty when it cannot be made.
CString MakeWorkFolder(const char* root)
{
    const CString folder = OSPMakeUniqueFilePath(root, "ISTDLL", "TMP");
    return MakeFolder(folder) ? folder : CString();
}

CString NumberedFile(const char* folder, unsigned long number)
{
    CString path;
    path.Format("%s/%08lu.DIC", folder, number);
    return path;
}

}  // namespace

void CISTDLLObject::ProcessImage(CKoDicomImageWrapper* image)
{
    CWaitCursor wait;
    const CString root = GetHandOverRoot();
    if (!image)
        return;
    if (!Mount() || !m_processImages) {
        ReportRefusal();
        return;
    }
    if (root.IsEmpty())
        return;
    const CString folder = MakeWorkFolder(root);
    if (folder.IsEmpty()) {
        CannotCreateFolder();
        return;
    }
    if (!image->SaveAsWithCompression(NumberedFile(folder, 1), ExportCompression())) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save Image"), "%s", OSPLastError.GetString());
        OSPDeleteFolderTree(folder, TRUE);
        return;
    }
    if (m_processImages(folder, 1) == 0)
        OSPMessageBoxWarning(OSPTranslate("Unable To Handle Request"), "%s", GetErrorMessage().GetString());
}

void CISTDLLObject::ProcessImages(CKoDicomImageWrapperList* list)
{
    CWaitCursor wait;
    const CString root = GetHandOverRoot();
    if (!list)
        return;
    if (!Mount() || !m_processImages) {
        ReportRefusal();
        return;
    }
    if (root.IsEmpty())
        return;
    const CString folder = MakeWorkFolder(root);
    if (folder.IsEmpty()) {
        CannotCreateFolder();
        return;
    }
    std::vector<CKoDicomImageWrapper*> images;
    for (INT_PTR i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i)->selected)
            images.push_back(list->GetAt(i));
    if (images.empty())
        for (INT_PTR i = 0; i < list->GetCount(); ++i)
            images.push_back(list->GetAt(i));
    unsigned long written = 0;
    for (size_t n = 0; n < images.size(); ++n) {
        if (images[n]->SaveAsWithCompression(NumberedFile(folder, static_cast<unsigned long>(n + 1)),
                                              ExportCompression()))
            ++written;
        else
            OSPMessageBoxWarning(OSPTranslate("Unable To Save Image"), "%s", OSPLastError.GetString());
    }
    if (written == 0) {
        OSPDeleteFolderTree(folder, TRUE);
        return;
    }
    if (written < images.size() &&
        !OSPMessageBoxYesNo(OSPTranslate("Not All Images Could Be Saved"),
                            OSPTranslate("Not all of the images could be saved for the selected extension (%lu of "
                                         "%lu were saved).  Do you want to proceed with the '%s' extension?")
                                .GetString(),
                            written, static_cast<unsigned long>(images.size()), GetDescriptiveName().GetString())) {
        OSPDeleteFolderTree(folder, TRUE);
        return;
    }
    if (m_processImages(folder, 1) == 0)
        OSPMessageBoxWarning(OSPTranslate("Unable To Handle Request"), "%s", GetErrorMessage().GetString());
}

void CISTDLLObject::ProcessFiles(const CStringArray& paths)
{
    CWaitCursor wait;
    if (paths.GetSize() == 0)
        return;
    if (!Mount() || !m_processFiles) {
        ReportRefusal();
        return;
    }
    const CString folder = OSPMakeUniqueFolderPath(OSPGetTempFolder(), "KRMISTExport", TRUE);
    if (folder.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Create Temporary Directory"), "%s",
                             OSPTranslate("A temporary directory to hold the processed files could not be created.")
                                 .GetString());
        return;
    }
    CStringArray written;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        Ko::Dicom::Dataset dataset{Ko::Path(paths[i].GetString())};
        if (!dataset)
            continue;
        CKoDicomImageWrapper wrapper;
        CString target;
        target.Format("%s/%s", folder.GetString(), FileNamePart(paths[i]).GetString());
        if (!wrapper.Attach(dataset) || !wrapper.SaveAsWithCompression(target, ExportCompression())) {
            OSPMessageBoxWarning(OSPTranslate("Unable To Process File"),
                                 OSPTranslate("ERROR! The image '%s' could not be processed for the export. %s.  "
                                              "Target file was to be written to '%s'.")
                                     .GetString(),
                                 paths[i].GetString(), GetKoLastErrorMessage().GetString(), target.GetString());
            continue;
        }
        written.Add(target);
    }
    if (written.GetSize() > 0) {
        std::vector<const char*> list;
        for (INT_PTR i = 0; i < written.GetSize(); ++i)
            list.push_back(written[i].GetString());
        if (m_processFiles(list.data(), static_cast<int>(list.size()), 1) == 0)
            OSPMessageBoxWarning(OSPTranslate("Unable To Handle Request"), "%s", GetErrorMessage().GetString());
    }
    OSPDeleteFolderTree(folder, TRUE);
}

void CISTDLLManager::LoadExtensions() { LoadExtensionsFrom(theConfiguration.GetBinFolder()); }

void CISTDLLManager::LoadExtensionsFrom(const char* folder) { ScanFolder(folder, "ISTDLL"); }

void CISTDLLManager::SortByDescriptiveName()
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < m_extensions.size(); ++i) {
            if (m_extensions[i - 1]->GetDescriptiveName().Compare(m_extensions[i]->GetDescriptiveName()) > 0) {
                std::swap(m_extensions[i - 1], m_extensions[i]);
                swapped = true;
            }
        }
    }
}

void CISTDLLManager::BuildMenu(COCTRLPGraphicButtonListCtrl& buttons, BOOL asSubList)
{
    if (m_extensions.empty())
        return;
    SortByDescriptiveName();
    if (buttons.GetCount() > 0)
        buttons.AddSeparator(4, 0);
    COCTRLPGraphicButtonListCtrl* target = &buttons;
    if (asSubList) {
        buttons.AddButtonWithSubList(kFirstButtonId, 156, OSPTranslate("Burn/Export/Send Study"),
                                     OSPTranslate("Contains the various imaging extensions that permit you to "
                                                  "perform advanced operations on the currently viewed image."),
                                     0, TRUE, 0, 0, nullptr, nullptr, RGB(192, 192, 192));
        if (COCTRLPGraphicButtonListCtrl* sub = buttons.GetSubList(kFirstButtonId))
            target = sub;
    }
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = kFirstButtonId + static_cast<UINT>(i);
        // Plug-ins bring no icons this platform reads: the program's picture.
        target->AddButton(id, 13025, GetAt(i)->GetDescriptiveName(), GetAt(i)->GetDescription(), 0, TRUE, 0, 0,
                          nullptr, nullptr, RGB(192, 192, 192));
        target->SetButtonData(id, static_cast<DWORD>(i + 1));
    }
}

CISTDLLManager& GetISTDLLManager()
{
    static CISTDLLManager manager;
    return manager;
}

}  // namespace qm::capture
