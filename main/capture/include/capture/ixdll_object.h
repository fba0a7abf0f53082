// CIXDLLObject: one capture plug-in file ("*.IXDLL"). It loads on first use,
// binds the thirty exports by name, hands the plug-in the main window, the
// host's callbacks and its folders, and answers every query with the
// plug-in's text or the fall-back when the plug-in cannot say.
#pragma once

#include <cstdint>

#include "capture/extension_library.h"
#include "capture_sdk/ixdll.h"
#include "platform/afx.h"


namespace qm::capture {

class CIXDLLManager;

// The host's callbacks as the plug-ins receive them; a null one is not
// handed over. The capture layer fills them at start-up.
struct IXDLLHostCallbacks {
    IXDLLTranslateCallback translate = nullptr;
    IXDLLFallbinCallback fallbinAdd = nullptr;
    IXDLLFallbinDeleteCallback fallbinDelete = nullptr;
    IXDLLAdvancedImageDisplayCallback advancedImageDisplay = nullptr;
    IXDLLCreateDisplayImageCallback createDisplayImage = nullptr;
    IXDLLSaveAsYouGoCallback saveAsYouGo = nullptr;
};
IXDLLHostCallbacks& GetIXDLLHostCallbacks();

class CIXDLLObject {
public:
    CIXDLLObject(CIXDLLManager& manager, const char* path);
    virtual ~CIXDLLObject();

    BOOL Mount();
    void BindExports();
    void Unload();
    BOOL IsLoaded() const { return m_library.IsLoaded(); }
    const CString& GetPath() const { return m_library.GetPath(); }
    CString GetFileTitle() const { return m_library.GetFileTitle(); }
    bool WasFailureReported() const { return m_library.WasFailureReported(); }

    CString GetGUID();
    CString GetDescriptiveName();
    CString GetDescription();
    CString GetExtendedVersion();
    CString GetVersionText();
    int GetType();
    BOOL GetTypeAndDescription(int& type, CString& text);
    BOOL SupportsModality(const char* modality);
    CString GetSupportedModalities();
    CString GetSupportedClassUIDs();
    void DisplayOptions();
    int GetNumberOfCapturedImages();
    // The capture entry selection: the newest capture call the plug-in
    // exports. 1 with the last error set when it exports none or cannot be
    // loaded.
    int CaptureImages(CKoDicomImageWrapperList* openImages, const char* seriesUid, _IXDLLCaptureRequest* request,
                      _IXDLLPatientInfo* patient);
    int CaptureIntoSeries(Ko::Dicom::Dataset* fromImage, _IXDLLCaptureRequest* request, _IXDLLPatientInfo* patient);
    // Empty when not loadable, not exported or at the end.
    Ko::Dicom::Dataset GetNextImage();
    BOOL HasEmbeddedFileSupport();
    // TRUE when the dataset was offered; changed when the plug-in answered 1.
    BOOL ProcessEmbeddedFiles(Ko::Dicom::Dataset* dataset, BOOL& changed, BOOL force);
    BOOL IsMessageExtension();
    BOOL IsDateKeepingExtension();

    // For the manager's message filter (does not load).
    IXDLLProcessApplicationMessageProc GetMessageProc() const { return m_processApplicationMessage; }

private:
    void ClearExports();
    CString GetFixedText(IXDLLTextProc proc, bool zeroFirst);
    CString GetQueriedText(IXDLLTextProc proc);

    CIXDLLManager& m_manager;
    CExtensionLibrary m_library;

    IXDLLTextProc m_getGuid = nullptr;
    IXDLLTextProc m_getErrorMessage = nullptr;
    IXDLLTextProc m_getExtendedVersion = nullptr;
    IXDLLTextProc m_getDescriptiveName = nullptr;
    IXDLLTextProc m_getDescription = nullptr;
    IXDLLIntProc m_getType = nullptr;
    IXDLLTextProc m_getTypeDescription = nullptr;
    IXDLLSetMainWindowProc m_setMainWindow = nullptr;
    IXDLLSetTranslateCallbackProc m_setTranslateCallback = nullptr;
    IXDLLSetStorageDirectoryProc m_setStorageDirectory = nullptr;
    IXDLLSetFolderProc m_setImageExtensionDirectory = nullptr;
    IXDLLSetFallbinCallbackProc m_setFallbinCallback = nullptr;
    IXDLLSetFallbinCallbackProc m_setFallbinDeleteCallback = nullptr;
    IXDLLSetAdvancedImageDisplayCallbackProc m_setAdvancedImageDisplayCallback = nullptr;
    IXDLLSupportsTextProc m_supportsModality = nullptr;
    IXDLLSupportsTextProc m_supportsImageClassUid = nullptr;
    IXDLLTextProc m_getSupportedModalities = nullptr;
    IXDLLTextProc m_getSupportedClassUids = nullptr;
    IXDLLVoidProc m_displayOptions = nullptr;
    IXDLLCaptureImagesProc m_captureImages = nullptr;
    IXDLLCaptureImagesEXProc m_captureImagesEx = nullptr;
    IXDLLCaptureImagesIntoProc m_captureImagesInto = nullptr;
    IXDLLCaptureEndoSeriesFromProc m_captureEndoSeriesFrom = nullptr;
    IXDLLIntProc m_getNumberOfCapturedImages = nullptr;
    IXDLLGetNextImageProc m_getNextImage = nullptr;
    IXDLLVoidProc m_purgeImages = nullptr;
    IXDLLDatasetProc m_processEmbeddedFiles = nullptr;
    IXDLLProcessApplicationMessageProc m_processApplicationMessage = nullptr;
    IXDLLSetCreateDisplayImageCallbackProc m_setCreateDisplayImageCallback = nullptr;
    IXDLLSetSaveAsYouGoCallbackProc m_setSaveAsYouGoCallback = nullptr;
    CString m_guid;
    bool m_guidRead = false;
};

inline constexpr ExtensionMountTexts kIXDLLMountTexts{
    "Mount IXDLL File Error",
    "The IXDLL file '%s' could not be accessed!\n\nThe imaging device definitions contained in this IXDLL will be "
    "unavailable and it could automatically be disabled on this computer.  This IXDLL can be reenabled under the "
    "Preferences on the \xe2\x80\x98Imaging Extensions\xe2\x80\x99 options.\n\nOperating system reported error #%lu",
    "The IXDLL file '%s' could not be mounted!\n\nThe imaging device definitions contained in this IXDLL will be "
    "unavailable and it could automatically be disabled on this computer.  This IXDLL can be reenabled under the "
    "Preferences on the \xe2\x80\x98Imaging Extensions\xe2\x80\x99 options.\n\nOperating system reported error #%lu"};

}  // namespace qm::capture
