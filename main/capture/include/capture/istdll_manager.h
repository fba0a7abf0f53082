// The storage and transfer plug-ins ("*.ISTDLL" in the program folder):
// each loads on first use and takes a study's images as DICOM files, in the
// transfer syntax the "Compress exported DICOM images" setting asks for.
#pragma once

#include "capture/extension_library.h"
#include "capture/extension_list.h"
#include "capture_sdk/istdll.h"
#include "platform/afx.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class COCTRLPGraphicButtonListCtrl;

namespace qm::capture {

class CISTDLLObject {
public:
    explicit CISTDLLObject(const char* path);
    virtual ~CISTDLLObject();

    BOOL Mount();
    void Unload();
    BOOL IsLoaded() const { return m_library.IsLoaded(); }
    const CString& GetPath() const { return m_library.GetPath(); }

    CString GetDescriptiveName();
    CString GetDescription();
    CString GetExtendedVersion();
    CString GetErrorMessage();
    CString GetVersionText();
    void DisplayOptions();

    // The hand-overs; every failure ends with its box.
    void ProcessImage(CKoDicomImageWrapper* image);
    void ProcessImages(CKoDicomImageWrapperList* list);
    void ProcessFiles(const CStringArray& paths);

    // "<program folder>/ISTDLLImages", created when missing; empty when it cannot be.
    static CString GetHandOverRoot();

private:
    void ClearExports();
    CString FixedText(ISTDLLTextProc proc);
    void ReportRefusal();

    CExtensionLibrary m_library;
    ISTDLLTextProc m_getErrorMessage = nullptr;
    ISTDLLTextProc m_getExtendedVersion = nullptr;
    ISTDLLTextProc m_getDescriptiveName = nullptr;
    ISTDLLTextProc m_getDescription = nullptr;
    ISTDLLSetMainWindowProc m_setMainWindow = nullptr;
    ISTDLLSetTranslateCallbackProc m_setTranslateCallback = nullptr;
    ISTDLLSetStorageDirectoryProc m_setStorageDirectory = nullptr;
    ISTDLLVoidProc m_displayOptions = nullptr;
    ISTDLLProcessImagesProc m_processImages = nullptr;
    ISTDLLVoidProc m_setOptions = nullptr;
    ISTDLLVoidProc m_finalize = nullptr;
    ISTDLLProcessFilesProc m_processFiles = nullptr;
};

class CISTDLLManager : public CExtensionList<CISTDLLObject> {
public:
    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);
    void SortByDescriptiveName();
    // Buttons 32900 + i, one per plug-in, sorted by name; the button's data
    // is the plug-in's position.
    void BuildMenu(COCTRLPGraphicButtonListCtrl& buttons, BOOL asSubList);

    static constexpr UINT kFirstButtonId = 32900;
};

CISTDLLManager& GetISTDLLManager();

inline constexpr ExtensionMountTexts kISTDLLMountTexts{
    "Mount ISTDLL File Error",
    "The ISTDLL file '%s' could not be mounted!\n\nThe imaging device definitions contained in this ISTDLL will be "
    "unavailable.\n\nOperating system reported error #%lu",
    "The ISTDLL file '%s' could not be loaded!\n\nThe imaging device contained in this ISTDLL will be "
    "unavailable.\n\nOperating system reported error #%lu"};

}  // namespace qm::capture
