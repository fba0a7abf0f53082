/*
 * Wraps one imaging plug-in DLL: it loads the library on first need, looks up the exported
 * functions by name and turns host calls into calls through the pointers found. The queries and
 * capture calls go through Mount first, so a caller need not mount by hand. Exports are optional:
 * a pointer is tested before its call, and a missing one gives a fallback such as an empty text, 0
 * or a failure code. Mount also hands the plug-in the host's window, folders and callbacks, and
 * Unload drops the library together with its pointers.
 */
#include "capture/ixdll_object.h"

#include <vector>

#include "capture/ixdll_manager.h"
#include "configuration/program_configuration.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "dicom_adapters/embedded_files.h"
#include "utility/last_error.h"
#include "utility/translator.h"
#include "utility/version_info.h"

namespace qm::capture {

namespace {

constexpr int kIxdllObjectTextBufferSize = 1024;

HWND MainWindowHandle()
{
    // The handle is null while there is no main window, and Mount passes it on in that case too.
    CWnd* window = AfxGetMainWnd();
    return window ? window->GetSafeHwnd() : nullptr;
}

}  // namespace

IXDLLHostCallbacks& GetIXDLLHostCallbacks()
{
    // One set shared by all plug-ins, with only translate filled in at the start. Mount copies the
    // callbacks out once per load, so one that is set later does not reach a plug-in already
    // mounted.
    static IXDLLHostCallbacks callbacks{.translate = OSPTranslateIntoBuffer};
    return callbacks;
}

CIXDLLObject::CIXDLLObject(CIXDLLManager& manager, const char* path) : m_manager(manager), m_library(path) {}

CIXDLLObject::~CIXDLLObject() { Unload(); }

// These pointers lead into the loaded library and mean nothing once it is freed. A new export
// pointer must be reset here as well as bound in BindExports, or it would outlive its library.
void CIXDLLObject::ClearExports()
{
    m_getGuid = m_getErrorMessage = m_getExtendedVersion = m_getDescriptiveName = m_getDescription = nullptr;
    m_getType = m_getNumberOfCapturedImages = nullptr;
    m_getTypeDescription = m_getSupportedModalities = m_getSupportedClassUids = nullptr;
    m_setMainWindow = nullptr;
    m_setTranslateCallback = nullptr;
    m_setStorageDirectory = nullptr;
    m_setImageExtensionDirectory = nullptr;
    m_setFallbinCallback = m_setFallbinDeleteCallback = nullptr;
    m_setAdvancedImageDisplayCallback = nullptr;
    m_supportsModality = m_supportsImageClassUid = nullptr;
    m_displayOptions = m_purgeImages = nullptr;
    m_captureImages = nullptr;
    m_captureImagesEx = nullptr;
    m_captureImagesInto = nullptr;
    m_captureEndoSeriesFrom = nullptr;
    m_getNextImage = nullptr;
    m_processEmbeddedFiles = nullptr;
    m_processApplicationMessage = nullptr;
    m_setCreateDisplayImageCallback = nullptr;
    m_setSaveAsYouGoCallback = nullptr;
}

void CIXDLLObject::BindExports()
{
    const CExtensionLibrary& l = m_library;
    m_getGuid = l.BindAs<IXDLLTextProc>("IXDLLGetGUID");
    m_getErrorMessage = l.BindAs<IXDLLTextProc>("IXDLLGetErrorMessage");
    // The string is the lookup key, spelled "Exended". Another spelling would ask the library for
    // a different export.
    m_getExtendedVersion = l.BindAs<IXDLLTextProc>("IXDLLGetExendedVersionInformation");
    m_getDescriptiveName = l.BindAs<IXDLLTextProc>("IXDLLGetDescriptiveName");
    m_getDescription = l.BindAs<IXDLLTextProc>("IXDLLGetDescription");
    m_getType = l.BindAs<IXDLLIntProc>("IXDLLGetType");
    m_getTypeDescription = l.BindAs<IXDLLTextProc>("IXDLLGetTypeDescription");
    m_setMainWindow = l.BindAs<IXDLLSetMainWindowProc>("IXDLLSetMainWindow");
    m_setTranslateCallback = l.BindAs<IXDLLSetTranslateCallbackProc>("IXDLLSetTranslateCallback");
    m_setStorageDirectory = l.BindAs<IXDLLSetStorageDirectoryProc>("IXDLLSetStorageDirectory");
    m_setImageExtensionDirectory = l.BindAs<IXDLLSetFolderProc>("IXDLLSetImageExtensionDirectory");
    m_setFallbinCallback = l.BindAs<IXDLLSetFallbinCallbackProc>("IXDLLSetFallbinCallback");
    m_setFallbinDeleteCallback = l.BindAs<IXDLLSetFallbinCallbackProc>("IXDLLSetFallbinDeleteCallback");
    m_setAdvancedImageDisplayCallback =
        l.BindAs<IXDLLSetAdvancedImageDisplayCallbackProc>("IXDLLSetAdvancedImageDisplayCallback");
    m_supportsModality = l.BindAs<IXDLLSupportsTextProc>("IXDLLSupportsModality");
    m_supportsImageClassUid = l.BindAs<IXDLLSupportsTextProc>("IXDLLSupportsImageClassUID");
    m_getSupportedModalities = l.BindAs<IXDLLTextProc>("IXDLLGetSupportedModalities");
    m_getSupportedClassUids = l.BindAs<IXDLLTextProc>("IXDLLGetSupportedClassUIDs");
    m_displayOptions = l.BindAs<IXDLLVoidProc>("IXDLLDisplayOptions");
    m_captureImages = l.BindAs<IXDLLCaptureImagesProc>("IXDLLCaptureImages");
    m_captureImagesEx = l.BindAs<IXDLLCaptureImagesEXProc>("IXDLLCaptureImagesEX");
    m_captureImagesInto = l.BindAs<IXDLLCaptureImagesIntoProc>("IXDLLCaptureImagesInto");
    m_captureEndoSeriesFrom = l.BindAs<IXDLLCaptureEndoSeriesFromProc>("IXDLLCaptureEndoSeriesFrom");
    m_getNumberOfCapturedImages = l.BindAs<IXDLLIntProc>("IXDLLGetNumberOfCapturedImages");
    m_getNextImage = l.BindAs<IXDLLGetNextImageProc>("IXDLLGetNextImage");
    m_purgeImages = l.BindAs<IXDLLVoidProc>("IXDLLPurgeImages");
    m_processEmbeddedFiles = l.BindAs<IXDLLDatasetProc>("IXDLLProcessEmbeddedFiles");
    m_processApplicationMessage = l.BindAs<IXDLLProcessApplicationMessageProc>("IXDLLProcessApplicationMessage");
    m_setCreateDisplayImageCallback =
        l.BindAs<IXDLLSetCreateDisplayImageCallbackProc>("IXDLLSetCreateDisplayImageCallback");
    m_setSaveAsYouGoCallback = l.BindAs<IXDLLSetSaveAsYouGoCallbackProc>("IXDLLSetSaveAsYouGoCallback");
}

// Returns TRUE at once when the library is loaded, so the setup below runs once per load and the
// many methods that start with Mount stay cheap. It does not ask whether the plug-in is switched
// off; callers that care, such as GetType, test that first.
BOOL CIXDLLObject::Mount()
{
    if (m_library.IsLoaded())
        return TRUE;
    ClearExports();
    bool reported = false;
    // The manager is told of a failure only if Load set the flag. In both cases the export
    // pointers stay cleared and the next call tries to load again.
    if (!m_library.Load(kIXDLLMountTexts, &reported)) {
        if (reported)
            m_manager.OnLoadFailureReported(*this);
        return FALSE;
    }
    BindExports();
    // The window, folders and callbacks go in before the first query, which is the GUID below.
    // Each callback needs both sides: the plug-in must export the setter and the host must have
    // the function, so no null callback is handed over.
    const IXDLLHostCallbacks& callbacks = GetIXDLLHostCallbacks();
    if (m_setMainWindow)
        m_setMainWindow(MainWindowHandle());
    if (m_setTranslateCallback && callbacks.translate)
        m_setTranslateCallback(callbacks.translate);
    if (m_setStorageDirectory)
        m_setStorageDirectory(theConfiguration.GetConfigsFolder(), theConfiguration.GetConfigurationName());
    if (m_setImageExtensionDirectory)
        m_setImageExtensionDirectory(CIXDLLManager::GetProgramFolder());
    if (m_setFallbinCallback && callbacks.fallbinAdd)
        m_setFallbinCallback(callbacks.fallbinAdd);
    if (m_setFallbinDeleteCallback && callbacks.fallbinDelete)
        m_setFallbinDeleteCallback(callbacks.fallbinDelete);
    if (m_setAdvancedImageDisplayCallback && callbacks.advancedImageDisplay)
        m_setAdvancedImageDisplayCallback(callbacks.advancedImageDisplay);
    if (m_setCreateDisplayImageCallback && callbacks.createDisplayImage)
        m_setCreateDisplayImageCallback(callbacks.createDisplayImage);
    if (m_setSaveAsYouGoCallback && callbacks.saveAsYouGo)
        m_setSaveAsYouGoCallback(callbacks.saveAsYouGo);
    // A fresh load must not answer with the GUID kept from an earlier one. GetGUID calls Mount
    // again, which returns at once because the library is loaded by now, and fills the cache
    // before the manager registers this object.
    m_guidRead = false;
    GetGUID();
    m_manager.RegisterMessageExtension(this);
    return TRUE;
}

void CIXDLLObject::Unload()
{
    // After this the object can still be used: the next query finds the library unloaded and
    // mounts it again.
    m_library.Free();
    ClearExports();
}

// The host always ends the text itself: a plug-in that fills all 1024
// bytes must not make us read past the buffer.
CString CIXDLLObject::GetFixedText(IXDLLTextProc proc, bool)
{
    std::vector<char> buffer(kIxdllObjectTextBufferSize, 0);
    proc(buffer.data(), kIxdllObjectTextBufferSize);
    buffer[kIxdllObjectTextBufferSize - 1] = 0;
    return CString(buffer.data());
}

// Asks twice: the first call, with no buffer, returns the length, the second fills the text. For a
// length of 5 the buffer has 6 bytes, the plug-in is told 5, and byte 5 is set to zero here, so
// the text ends even if the plug-in used all it was given. Zero or a negative length gives an
// empty text.
CString CIXDLLObject::GetQueriedText(IXDLLTextProc proc)
{
    const int length = proc(nullptr, 0);
    if (length <= 0)
        return CString();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    proc(buffer.data(), length);
    buffer[static_cast<size_t>(length)] = 0;
    return CString(buffer.data());
}

CString CIXDLLObject::GetGUID()
{
    if (!Mount() || !m_getGuid)
        return CString();
    // Read once per load; IsMessageExtension, IsDateKeepingExtension and ProcessEmbeddedFiles then
    // compare against the kept text.
    if (!m_guidRead) {
        m_guid = GetFixedText(m_getGuid, true);
        m_guidRead = true;
    }
    return m_guid;
}

CString CIXDLLObject::GetDescriptiveName()
{
    if (Mount() && m_getDescriptiveName)
        return GetFixedText(m_getDescriptiveName, false);
    // A plug-in that cannot be loaded, or has no name to give, still gets a readable name from its
    // file.
    return GetFileTitle();
}

CString CIXDLLObject::GetDescription()
{
    if (Mount() && m_getDescription)
        return GetFixedText(m_getDescription, false);
    return "<Unknown>";
}

CString CIXDLLObject::GetExtendedVersion()
{
    if (Mount() && m_getExtendedVersion)
        return GetFixedText(m_getExtendedVersion, false);
    return CString();
}

CString CIXDLLObject::GetVersionText()
{
    // The file's own version is asked for by path, while the extended text needs the plug-in
    // mounted. "3.1" and "beta" give "3.1 / beta"; if mounting fails, the first part stands alone.
    CString text = OSPGetFileVersionText(GetPath());
    if (text.IsEmpty())
        text = "<Unknown Version>";
    const CString extended = GetExtendedVersion();
    if (!extended.IsEmpty())
        text += " / " + extended;
    return text;
}

int CIXDLLObject::GetType()
{
    // The switch is tested before Mount, so that a plug-in that is off is not loaded just to learn
    // its type. -1 means it cannot be used, 0 that it works but exports no type.
    if (m_manager.IsSwitchedOff(*this) || !Mount())
        return -1;
    return m_getType ? m_getType() : 0;
}

BOOL CIXDLLObject::GetTypeAndDescription(int& type, CString& text)
{
    // Same order and same type values as GetType, but the text tells a switched-off plug-in from
    // one that fails to load. Both outputs are set on each path, also when FALSE is returned.
    if (m_manager.IsSwitchedOff(*this)) {
        type = -1;
        text = "Disabled IXDLL";
        return FALSE;
    }
    if (!Mount()) {
        type = -1;
        text = "Unmountable IXDLL";
        return FALSE;
    }
    type = m_getType ? m_getType() : 0;
    text = m_getTypeDescription ? GetFixedText(m_getTypeDescription, false) : OSPTranslate("Generic Capture Device");
    return TRUE;
}

BOOL CIXDLLObject::SupportsModality(const char* modality)
{
    // A null modality goes to the plug-in as an empty text, so it need not cope with a null
    // pointer.
    return Mount() && m_supportsModality && m_supportsModality(modality ? modality : "") != 0;
}

CString CIXDLLObject::GetSupportedModalities()
{
    return Mount() && m_getSupportedModalities ? GetQueriedText(m_getSupportedModalities) : CString();
}

CString CIXDLLObject::GetSupportedClassUIDs()
{
    return Mount() && m_getSupportedClassUids ? GetQueriedText(m_getSupportedClassUids) : CString();
}

void CIXDLLObject::DisplayOptions()
{
    if (Mount() && m_displayOptions)
        m_displayOptions();
}

int CIXDLLObject::GetNumberOfCapturedImages()
{
    return Mount() && m_getNumberOfCapturedImages ? m_getNumberOfCapturedImages() : 0;
}

namespace {

// Leaves the reason in OSPLastError for the caller to show. It also serves plug-ins that did load
// but lack a usable capture export.
int NotMounted()
{
    OSPLastError = OSPTranslate("The selected imaging extension could not be mounted.  Please be sure that the "
                                "selected extension is the proper version and then retry the operation.");
    return kIXDLLCaptureFailed;
}

}  // namespace

int CIXDLLObject::CaptureImages(CKoDicomImageWrapperList* openImages, const char* seriesUid,
                                _IXDLLCaptureRequest* request, _IXDLLPatientInfo* patient)
{
    if (!Mount() || (!m_captureImages && !m_captureImagesEx && !m_captureImagesInto))
        return NotMounted();
    // The entry that takes the most arguments wins. A plug-in with both the EX and the plain
    // export is called through EX, which gets no open images or series UID; the plain one gets the
    // request alone.
    if (m_captureImagesInto)
        return m_captureImagesInto(openImages, seriesUid ? seriesUid : "", request, patient);
    if (m_captureImagesEx)
        return m_captureImagesEx(request, patient);
    return m_captureImages(request);
}

int CIXDLLObject::CaptureIntoSeries(Ko::Dicom::Dataset* fromImage, _IXDLLCaptureRequest* request,
                                    _IXDLLPatientInfo* patient)
{
    if (!Mount() || (!m_captureImages && !m_captureImagesEx && !m_captureImagesInto))
        return NotMounted();
    // The export made for continuing from an image comes first. The others are fallbacks that do
    // not receive fromImage, so the plug-in learns of the series only through the request and
    // patient.
    if (m_captureEndoSeriesFrom)
        return m_captureEndoSeriesFrom(fromImage, request, patient);
    if (m_captureImagesEx)
        return m_captureImagesEx(request, patient);
    if (m_captureImages)
        return m_captureImages(request);
    // Reached when IXDLLCaptureImagesInto is the only capture export: it satisfies the test at the
    // top but is not called from here.
    return NotMounted();
}

Ko::Dicom::Dataset CIXDLLObject::GetNextImage()
{
    if (!Mount() || !m_getNextImage)
        return Ko::Dicom::Dataset(nullptr);
    return m_getNextImage();
}

BOOL CIXDLLObject::HasEmbeddedFileSupport() { return Mount() && m_processEmbeddedFiles != nullptr; }

BOOL CIXDLLObject::ProcessEmbeddedFiles(Ko::Dicom::Dataset* dataset, BOOL& changed, BOOL force)
{
    // Cleared first, so each early return leaves the caller with "nothing changed".
    changed = FALSE;
    if (!dataset || !*dataset || !HasEmbeddedFileSupport())
        return FALSE;
    // Without force, the plug-in is bothered only if the dataset holds an embedded file under its
    // GUID.
    if (!force && !DatasetHasEmbeddedFile(*dataset, GetGUID()))
        return FALSE;
    // Two separate answers: TRUE says the plug-in was run, changed says it reported exactly 1. A
    // result of 0 thus gives TRUE with changed FALSE.
    changed = m_processEmbeddedFiles(dataset) == 1;
    return TRUE;
}

// Asking this mounts the plug-in, since the GUID comes from the library. Letter case in the GUID
// does not matter.
BOOL CIXDLLObject::IsMessageExtension() { return GetGUID().CompareNoCase(kIXDLLMessageReceiverGuid) == 0; }

BOOL CIXDLLObject::IsDateKeepingExtension() { return GetGUID().CompareNoCase(kIXDLLDateKeepingGuid) == 0; }

}  // namespace qm::capture
